// Every word the page writes, in Polish: the keys and parameters of en.js,
// which says how a text is made. Numbers in prose take a decimal comma;
// the values a shader computes keep GLSL's point, as the code has them.

const decimal = (value, digits) => value.toFixed(digits).replace('.', ',');
const degrees = (angle) => `${decimal(angle, 2)}°`;
const onlyThePicture = 'więc można pokazać tylko obraz.';

export default {
  languageName: 'Polski',

  page: {
    heading: 'Mapowanie wypukłości przez wytłaczanie na sześcianie',
    language: 'Język',
    cube: 'Sześcian',
    lab: 'Laboratorium',
    about: 'Sześcian oświetlony z prawej u góry metodą wytłaczania (mapowania wypukłości): wysokość z mapy ' +
      'wypukłości pod pikselem minus wysokość o krótki krok w stronę światła rozjaśnia bok każdej cegły zwrócony ' +
      'do światła i przyciemnia bok przeciwny. Zmień parę shaderów lub obrazy obok i zastosuj je, by zobaczyć, co ' +
      'robi każda część.',
    aboutRelief: 'Relief powstaje w dwóch miejscach: w `emboss_mapping.vert` – wiersze, które na każdej ścianie ' +
      'wyznaczają krok w stronę światła (`lightAlongFace` i `texCoords`); w `emboss_mapping.frag` – dwa odczyty ' +
      'mapy wypukłości i ich różnica w `diffuse`.',
    runItYourself: 'Aby uruchomić program na własnym komputerze:',
    downloads: 'pliki do pobrania',
    source: 'Kod źródłowy:',
    repository: 'repozytorium',
  },

  canvas: {
    picture: (shipped) => (shipped
      ? 'Sześcian z cegieł oświetlony z prawej u góry metodą wytłaczania, rysowany dostarczoną parą shaderów'
      : 'Sześcian z cegieł oświetlony z prawej u góry, rysowany parą shaderów zastosowaną w laboratorium'),
    value: (name) => `Sześcian pomalowany wartością \`${name}\` używanej pary shaderów`,
    state: (what, angle, paused) => `${what}; ${paused ? 'zatrzymany' : 'obraca się'}, kąt ${degrees(angle)}. ` +
      'Kliknij go lub naciśnij strzałkę, by zbadać piksel.',
  },

  controls: {
    pause: 'Zatrzymaj',
    goOn: 'Wznów',
    step: 'Jedna klatka dalej',
    angle: 'Kąt',
    angleShown: degrees,
  },

  lab: {
    apply: 'Zastosuj',
    applyKeys: 'Ctrl+Enter (Cmd+Enter na Macu) w dowolnym edytorze',
    reset: 'Przywróć',
    download: (file) => `Pobierz ${file}`,
    link: 'Odnośnik do używanej pary',
    linkPlaceholder: 'Zastosuj zmienioną parę, by dostać do niej odnośnik',
    copyLink: 'Kopiuj odnośnik',
    report: 'Raport sterownika',
    images: 'Obrazy',
    colourTexture: (file) => `${file} (tekstura koloru):`,
    bumpMap: (file) => `${file} (mapa wypukłości):`,
    applied: 'Zastosowano: sześcian jest rysowany tą parą.',
    didNotBuild: 'Para się nie zbudowała; sześcian zostaje przy ostatniej parze, która się zbudowała.',
    appliedWhenBack: 'Kontekst WebGL chwilowo zniknął; para zostanie zastosowana, gdy wróci.',
    lostBeforeFrame: 'Kontekst WebGL przepadł, zanim nowa para narysowała klatkę; sześcian wrócił do poprzedniej pary.',
    keepsNothing: 'Ta przeglądarka niczego dla strony nie przechowuje: zmiany przetrwają tylko do zamknięcia strony.',
    shippedHasNoLink: 'Używana jest dostarczona para: otwiera ją sam adres strony.',
    tooLargeForLink: 'Ta para jest za duża na odnośnik: pobierz ją.',
    linkCopied: 'Skopiowano odnośnik.',
    linkSelected: 'Odnośnik jest zaznaczony: skopiuj go klawiszami Ctrl+C (Cmd+C na Macu).',
    imageTooLarge: (file, size, limit, name) =>
      `${file} ma ${size}; strona przyjmuje obraz do ${limit}. ${name} zostaje bez zmian.`,
    imageApplied: (file, name) => `${file} jest teraz plikiem ${name}.`,
    imageRefused: (file, name) => `Plik ${file} odrzucono; ${name} zostaje bez zmian.`,
    editorRefused: (file) => `${file}: po tej zmianie plik byłby dłuższy, niż strona przyjmuje; zmiany nie wprowadzono.`,
  },

  saved: {
    stageTooLarge: (file, size, limit) => `${file} ma ${size}; strona przyjmuje shader do ${limit}.`,
    linkDamaged: 'Ten odnośnik jest uszkodzony; widać dostarczoną parę.',
    linkTooLong: (size) => `Ten odnośnik ma ${size}, więcej, niż strona czyta; widać dostarczoną parę.`,
    linkHoldsTooMuch: 'Ten odnośnik zawiera więcej, niż strona przyjmuje; widać dostarczoną parę.',
    kilobytes: (count) => `${count} KB`,
    megabytes: (count) => `${decimal(count, 1)} MB`,
  },

  experiments: {
    heading: 'Eksperymenty',
    intro: 'Każdy zmienia parę w edytorach i ją stosuje; Ctrl+Z w edytorze cofa zmianę.',
    number: (n) => `Eksperyment ${n}`,
    noLongerApplies: (n, file, line) => `Eksperyment ${n} już się nie stosuje: ${file} nie zawiera dokładnie raz ` +
      `wiersza, który zmienia, \`${line}\`. Niczego nie zmieniono.`,
    noSuchExperiment: 'Ten odnośnik wskazuje eksperyment, którego strona nie ma; strona otworzyła się jak zwykle.',
    linkToIt: 'Odnośnik do tego eksperymentu',
    reliefOff: {
      title: 'Relief wyłączony',
      look: 'Cegły stają się płaskie, a oświetlenie zostaje: każda ściana jest tak jasna, jak wynika z n·l. Relief ' +
        'dodaje tylko różnicę dwóch wysokości razy `reliefGain`, tu 0. Wybierz `diffuse` w „Pokaż”: teraz jest taka ' +
        'sama na całej ścianie.',
    },
    handedness: {
      title: 'Bez skrętności',
      look: 'Zaznacz „Układy styczne”: ściany obwiedzione na biało mają teksturę odbitą lustrzanie (w = −1). Tylko ' +
        'na nich t wskazuje teraz zły kierunek, a z nim krok w stronę światła wzdłuż t: górna i dolna krawędź każdej ' +
        'cegły zamieniają się jasnością, a jej końce zostają jak były; pozostałe ściany się nie zmieniają. Dlatego ' +
        'program wylicza w dla każdej ściany.',
    },
    longerStep: {
      title: 'Dłuższy krok w stronę światła',
      look: 'Czterokrotny krok: jasne i ciemne krawędzie cegieł się poszerzają, a relief wygląda na głębszy. Krok ' +
        'jeszcze dłuższy (spróbuj `20.0 / 256.0`) czyta drugą wysokość już za krawędzią, po drugiej stronie spoiny, ' +
        'i obok każdej krawędzi pojawia się jej duch. Wybierz `heightTowardsLight` w „Pokaż”, by zobaczyć, gdzie czyta.',
    },
    lightReversed: {
      title: 'Krok od światła',
      look: 'Krok idzie teraz od światła, więc relief jest oświetlony z niewłaściwej strony: krawędzie zwrócone do ' +
        'światła ciemnieją, przeciwne jaśnieją, a cegły zdają się zapadać w ścianę. n·l się nie zmienia, więc każda ' +
        'ściana jest równie jasna jak przedtem. Wybierz `lightAlongFace` w „Pokaż”.',
    },
    bumpInverted: {
      title: 'Odwrócona mapa wypukłości',
      look: 'Każda wysokość to teraz jeden minus wysokość z mapy: spoiny wystają, a cegły się w nie zapadają. Obraz ' +
        'jest prawie taki jak przy kroku od światła: wytłaczanie widzi tylko różnicę dwóch wysokości, więc wgłębienie ' +
        'oświetlone z jednej strony wygląda jak wypukłość oświetlona z drugiej. Wybierz `height` w „Pokaż”.',
    },
    reliefOnly: {
      title: 'Sam relief',
      look: 'Bez tekstury koloru, światła otoczenia, n·l i odblasku zostaje sama różnica dwóch wysokości, na szarości ' +
        'o jasności jednej drugiej. Jaśniej tam, gdzie powierzchnia nachyla się ku światłu, ciemniej, gdzie się od ' +
        'niego odchyla, średnia szarość na płaskim.',
    },
    shipped: {
      title: 'Z powrotem dostarczona para',
      look: 'Oba edytory znów zawierają dostarczoną parę i sześcian jest nią rysowany. Ctrl+Z w edytorze przywraca ' +
        'to, co w nim było.',
    },
  },

  inspector: {
    show: 'Pokaż',
    picture: 'obraz',
    value: (name, type, columnOf) => `${name} (${type}${columnOf ? `, kolumna ${columnOf}` : ''})`,
    valueAtLine: (value, line) => `${value}, wiersz ${line}`,
    showNote: 'Wartość jest pokazana taka, jaka jest na końcu jej bloku: zmienna lokalna `main` – na końcu `main`.',
    frames: 'Układy styczne',
    narrower: 'Węższa',
    wider: 'Szersza',
    numberLegend: (name, low, high) =>
      `\`${name}\`: niebieski przy ${low} i mniej, szary przy 0, pomarańczowy przy ${high} i więcej.`,
    vectorLegend: (name, components, low, high) => `\`${name}\`: x jako czerwony, y jako zielony` +
      `${components > 2 ? ', z jako niebieski' : ' (niebieski zostaje w połowie)'}, każda składowa od zera przy ${low} i ` +
      `mniej do pełnej jasności przy ${high} i więcej${components > 3 ? '; w nie jest malowane (sonda je podaje)' : ''}.`,
    notANumber: 'Purpurowy: nie liczba albo nieskończoność (tam, gdzie GPU tej przeglądarki to rozpoznaje).',
    framesKey: 'Ze środka każdej ściany: T na czerwono, B = w (N × T) na zielono, N na niebiesko; kierunek do ' +
      'światła na żółto, ze środka sześcianu.',
    mirrored: (faces) => `Odbite lustrzanie (w = −1, obwiedzione na biało): ${faces.join(', ')}.`,
    noneMirrored: 'Żadna widoczna ściana nie jest odbita lustrzanie.',
    faces: ['przednia (+z)', 'tylna (-z)', 'górna (+y)', 'dolna (-y)', 'lewa (-x)', 'prawa (+x)'],
    notListed: (items) => `Pominięte: ${items.join('; ')}.`,
    notListedItem: (name, file, reason) => `\`${name}\` w ${file} (${reason})`,
    shownWhenBack: (name) =>
      `Kontekst WebGL chwilowo zniknął; wartość \`${name}\` zostanie pokazana, gdy kontekst wróci.`,
    cannotShow: (name, line) => `Nie można pokazać \`${name}\`: nie zbudowała się kopia pary, która ją maluje ` +
      `(${line}). Widać obraz.`,
    notInPair: (name) => `Wartości \`${name}\` nie ma w zastosowanej parze; widać obraz.`,
    probe: 'Wartości w pikselu',
    unpin: 'Odepnij sondę',
    probeHint: 'Kliknij sześcian, by przypiąć tam sondę; gdy rysunek ma fokus, strzałki przesuwają ją o piksel.',
    noFloats: 'Ta przeglądarka nie umie rysować wartości zmiennoprzecinkowych, więc sonda nie może ich odczytać.',
    probeFailed: (line) => `Nie zbudowała się kopia pary, która wylicza wszystkie wartości (${line}); sonda nie ` +
      'ma wartości.',
    pixel: (x, y) => `Piksel (${x}, ${y})`,
    nothingThere: (where) => `${where}: nie ma tam nic z sześcianu.`,
    onFace: (where, face) => `${where}, ściana ${face}:`,
    infinite: (sign) => `${sign}nieskończoność`,
    paused: 'Zatrzymany: nie rysuje klatek.',
    rate: (perSecond, perFrame) => `${decimal(perSecond, 1)} klatek na sekundę, ${decimal(perFrame, 1)} ms na klatkę.`,
  },

  values: {
    noPair: `Nie ma pary tekstów shaderów do odczytania, ${onlyThePicture}`,
    readerFailed: `Czytnik GLSL strony zawiódł na tej parze, ${onlyThePicture}`,
    readerFailedOn: (file) => `Czytnik GLSL strony zawiódł na pliku ${file}, ${onlyThePicture}`,
    tooLong: (file) => `${file} jest dłuższy, niż strona przyjmuje, ${onlyThePicture}`,
    tooMuchCode: (file, count, limit) => `${file} ma ${count} znaków kodu poza komentarzami; czytnik GLSL strony ` +
      `czyta do ${limit}, ${onlyThePicture}`,
    noCode: (file) => `${file} nie zawiera kodu, ${onlyThePicture}`,
    noMain: (file) => `${file} nie ma funkcji main, ${onlyThePicture}`,
    tooDeep: (file) => `${file} ma zbyt głębokie zagnieżdżenia dla czytnika GLSL strony, ${onlyThePicture}`,
    atLine: (file, line, what) => `${file}, wiersz ${line}${what}, ${onlyThePicture}`,
    directive: (name) => `: używa #${name}, którego czytnik GLSL strony nie stosuje`,
    strayHash: ': znak #, który nie zaczyna dyrektywy: czytnik GLSL strony nie umie odczytać tego wiersza',
    unreadable: ': czytnik GLSL strony nie umie odczytać tego wiersza',
    objectName: (name) => `: używa nazwy ${name}, której czytnik GLSL strony nie przyjmuje`,
    reservedName: (name) => `: używa nazwy ${name}, którą strona rezerwuje dla własnej zmiennej uniform`,
    braceless: 'zadeklarowana jako całe ciało if lub pętli, bez nawiasów klamrowych',
    loopCounter: 'licznik pętli',
    loopCondition: 'zadeklarowana w warunku pętli',
    inSwitch: 'zadeklarowana w switch',
    array: 'tablica',
    structure: 'struktura',
    sampler: 'sampler',
    otherType: 'typu, którego strona nie umie przechwycić',
    notVarying: 'zmienna poza main, która nie jest varying',
    hiddenEarly: 'zasłonięta przez wewnętrzną zmienną lokalną o tej samej nazwie tam, gdzie blok kończy się wcześniej',
    hiddenAtEnd: 'zasłonięta na końcu main przez zmienną lokalną o tej samej nazwie',
    hiddenAtReturn: 'zasłonięta przy return w main przez zmienną lokalną o tej samej nazwie',
  },

  editor: {
    'Find': 'Znajdź',
    'Replace': 'Zamień',
    'next': 'następne',
    'previous': 'poprzednie',
    'all': 'wszystkie',
    'match case': 'wielkość liter',
    'regexp': 'wyrażenie regularne',
    'by word': 'całe słowa',
    'replace': 'zamień',
    'replace all': 'zamień wszystkie',
    'close': 'zamknij',
    'current match': 'bieżące trafienie',
    'replaced $ matches': 'zamieniono trafienia: $',
    'replaced match on line $': 'zamieniono trafienie w wierszu $',
    'on line': 'w wierszu',
    'Go to line': 'Przejdź do wiersza',
    'go': 'przejdź',
    'Diagnostics': 'Komunikaty',
    'No diagnostics': 'Brak komunikatów',
    'Folded lines': 'Zwinięte wiersze',
    'Unfolded lines': 'Rozwinięte wiersze',
    'to': 'do',
    'folded code': 'zwinięty kod',
    'unfold': 'rozwiń',
    'Fold line': 'Zwiń wiersz',
    'Unfold line': 'Rozwiń wiersz',
    'Selection deleted': 'Usunięto zaznaczenie',
    'Control character': 'Znak sterujący',
    'Completions': 'Podpowiedzi',
  },
};
