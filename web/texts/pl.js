// Every word the page writes, in Polish: the keys and parameters of en.js,
// which says how a text is made. Numbers in prose take a decimal comma;
// the values a shader computes keep GLSL's point, as the code has them.

const decimal = (value, digits) => value.toFixed(digits).replace('.', ',');
const degrees = (angle) => `${decimal(angle, 2)}°`;
const onlyThePicture = 'więc można pokazać tylko obraz.';

// "1 znak", "3 znaki", "5 znaków", "22 znaki", "12 znaków".
function characters(count) {
  const ones = count % 10, tens = count % 100;
  const word = count === 1 ? 'znak' : ones >= 2 && ones <= 4 && (tens < 12 || tens > 14) ? 'znaki' : 'znaków';
  return `${count} ${word}`;
}

export default {
  languageName: 'Polski',

  page: {
    heading: 'Sześcian z mapowaniem wypukłości metodą wytłaczania',
    language: 'Język',
    cube: 'Sześcian',
    lab: 'Laboratorium',
    about: 'Sześcian oświetlony z góry po prawej, z reliefem uzyskanym przez mapowanie wypukłości metodą ' +
      'wytłaczania: różnica między wysokością z mapy wypukłości pod pikselem a wysokością o krótki krok dalej w ' +
      'stronę światła rozjaśnia bok każdej cegły zwrócony ku światłu i przyciemnia bok przeciwny. Zmień parę ' +
      'shaderów lub obrazy obok i zastosuj je, by zobaczyć, co robi każda część.',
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
      ? 'Sześcian z cegieł z reliefem metodą wytłaczania, oświetlony z góry po prawej, rysowany oryginalną parą shaderów'
      : 'Sześcian z cegieł oświetlony z góry po prawej, rysowany parą shaderów zastosowaną w laboratorium'),
    value: (name) => `Sześcian pomalowany wartością \`${name}\` używanej pary shaderów`,
    state: (what, angle, paused) => `${what}; ${paused ? 'wstrzymany' : 'obraca się'}, kąt ${degrees(angle)}. ` +
      'Kliknij go lub naciśnij klawisz strzałki, by zbadać piksel.',
  },

  controls: {
    pause: 'Wstrzymaj',
    goOn: 'Wznów',
    step: 'O klatkę do przodu',
    angle: 'Kąt',
    angleShown: degrees,
  },

  lab: {
    apply: 'Zastosuj',
    applyKeys: 'Ctrl+Enter (Cmd+Enter na Macu) w dowolnym edytorze',
    reset: 'Przywróć domyślne',
    download: (file) => `Pobierz ${file}`,
    link: 'Odnośnik do używanej pary',
    linkPlaceholder: 'Zastosuj zmienioną parę, by uzyskać do niej odnośnik',
    copyLink: 'Kopiuj odnośnik',
    report: 'Raport sterownika',
    images: 'Obrazy',
    colourTexture: (file) => `${file} (tekstura koloru):`,
    bumpMap: (file) => `${file} (mapa wypukłości):`,
    applied: 'Zastosowano: sześcian jest rysowany tą parą.',
    didNotBuild: 'Nie udało się zbudować pary; sześcian jest nadal rysowany ostatnią poprawnie zbudowaną parą.',
    appliedWhenBack: 'Kontekst WebGL został chwilowo utracony; para zostanie zastosowana po jego przywróceniu.',
    lostBeforeFrame: 'Kontekst WebGL został utracony, zanim nowa para narysowała klatkę; sześcian jest znów ' +
      'rysowany poprzednią parą.',
    keepsNothing: 'Ta przeglądarka niczego dla strony nie przechowuje: zmiany przetrwają tylko do zamknięcia strony.',
    shippedHasNoLink: 'Używana jest oryginalna para: otwiera ją sam adres strony.',
    tooLargeForLink: 'Ta para jest za duża na odnośnik: zamiast tego pobierz ją.',
    linkCopied: 'Skopiowano odnośnik.',
    linkSelected: 'Odnośnik jest zaznaczony: skopiuj go klawiszami Ctrl+C (Cmd+C na Macu).',
    imageTooLarge: (file, size, limit, name) =>
      `${file} ma ${size}; strona przyjmuje obraz do ${limit}. ${name} zostaje bez zmian.`,
    imageApplied: (file, name) => `Plik ${file} jest teraz używany jako ${name}.`,
    imageRefused: (file, name) => `Plik ${file} odrzucono; ${name} zostaje bez zmian.`,
    editorRefused: (file) => `${file}: po tej zmianie plik byłby dłuższy, niż strona przyjmuje; zmiany nie wprowadzono.`,
  },

  saved: {
    stageTooLarge: (file, size, limit) => `${file} ma ${size}; strona przyjmuje shader do ${limit}.`,
    linkDamaged: 'Ten odnośnik jest uszkodzony; wyświetlono oryginalną parę.',
    linkTooLong: (size) => `Ten odnośnik ma ${size}, więcej, niż strona czyta; wyświetlono oryginalną parę.`,
    linkHoldsTooMuch: 'Ten odnośnik zawiera więcej, niż strona przyjmuje; wyświetlono oryginalną parę.',
    kilobytes: (count) => `${count} KB`,
    megabytes: (count) => `${decimal(count, 1)} MB`,
  },

  experiments: {
    heading: 'Eksperymenty',
    intro: 'Każdy eksperyment zmienia parę w edytorach i od razu ją stosuje; Ctrl+Z w edytorze cofa zmianę, a ' +
      '„Zastosuj” rysuje potem sześcian bez niej.',
    shown: (n, title) => `Eksperyment ${n}: ${title}`,
    noLongerApplies: (n, file, part) => `Eksperymentu ${n} nie da się już zastosować: ${file} nie zawiera dokładnie ` +
      `jednego wystąpienia zmienianego przez niego fragmentu \`${part}\`. Niczego nie zmieniono.`,
    noSuchExperiment: 'Ten odnośnik wskazuje eksperyment, którego strona nie ma; strona otworzyła się jak zwykle.',
    linkToIt: 'Odnośnik do tego eksperymentu',
    reliefOff: {
      title: 'Relief wyłączony',
      look: 'Cegły stają się płaskie, a oświetlenie zostaje: każda ściana jest tak jasna, jak wynika z n·l. Relief ' +
        'dodaje tylko różnicę dwóch wysokości razy `reliefGain`, tu 0. Wybierz `diffuse` w „Pokaż”: jej wartość ' +
        'jest teraz taka sama na całej ścianie.',
    },
    handedness: {
      title: 'Bez skrętności',
      look: 'Zaznacz „Układy styczne”: ściany obrysowane na biało mają teksturę odbitą lustrzanie (w = −1). Tylko ' +
        'na nich t wskazuje teraz zły kierunek, a z nim krok w stronę światła wzdłuż t: górna i dolna krawędź każdej ' +
        'cegły zamieniają się stronami – jasna z ciemną – a jej końce pozostają bez zmian; pozostałe ściany się nie ' +
        'zmieniają. Dlatego program wylicza w dla każdej ściany.',
    },
    longerStep: {
      title: 'Dłuższy krok w stronę światła',
      look: 'Czterokrotnie dłuższy krok: jasne i ciemne krawędzie cegieł się poszerzają, a relief wygląda na ' +
        'głębszy. Przy jeszcze dłuższym kroku (spróbuj `20.0 / 256.0`) druga wysokość jest odczytywana już za ' +
        'krawędzią, po drugiej stronie spoiny, i obok każdej krawędzi pojawia się jej przesunięta kopia („duch”). ' +
        'Wybierz `heightTowardsLight` w „Pokaż” i trzy razy naciśnij „Poszerz skalę” (wysokość sięga od 0 do 1), by ' +
        'zobaczyć, skąd jest odczytywana.',
    },
    lightReversed: {
      title: 'Krok w stronę przeciwną do światła',
      look: 'Krok prowadzi teraz w stronę przeciwną do światła, więc relief jest oświetlony z niewłaściwej strony: ' +
        'krawędzie zwrócone ku światłu ciemnieją, przeciwne jaśnieją, a cegły zdają się zapadać w ścianę. n·l się ' +
        'nie zmienia, więc każda ściana jest równie jasna jak przedtem. Wybierz `diffuse` w „Pokaż”: relief ma w ' +
        'niej teraz przeciwny znak.',
    },
    bumpInverted: {
      title: 'Odwrócona mapa wypukłości',
      look: 'Każda wysokość to teraz jeden minus wysokość z mapy: spoiny wystają, a cegły się w nie zapadają. Obraz ' +
        'jest prawie taki jak przy kroku w stronę przeciwną do światła: wytłaczanie widzi tylko różnicę dwóch ' +
        'wysokości, więc wgłębienie oświetlone z jednej strony wygląda jak wypukłość oświetlona z drugiej. Wybierz ' +
        '`height` w „Pokaż” i trzy razy naciśnij „Poszerz skalę” (wysokość sięga od 0 do 1): najwyżej leżą teraz ' +
        'spoiny.',
    },
    reliefOnly: {
      title: 'Sam relief',
      look: 'Bez tekstury koloru, światła otoczenia, n·l i odblasku zostaje sama różnica dwóch wysokości razy ' +
        '`reliefGain`, na średnioszarym tle (0,5), bez wygaszania przy świetle padającym pod ostrym kątem, więc ' +
        'widać ją nawet na ścianach, do których światło nie dochodzi. Jaśniej tam, gdzie powierzchnia jest zwrócona ' +
        'ku światłu, ciemniej tam, gdzie się od niego odwraca, średnia szarość na płaskich fragmentach.',
    },
    shipped: {
      title: 'Powrót do oryginalnej pary',
      look: 'Oba edytory znów zawierają oryginalną parę i sześcian jest nią rysowany. Ctrl+Z w edytorze przywraca ' +
        'to, co w nim było.',
    },
  },

  inspector: {
    show: 'Pokaż',
    picture: 'obraz',
    value: (name, type, columnOf) => `${name} (${type}${columnOf ? `, kolumna ${columnOf}` : ''})`,
    valueAtLine: (value, line) => `${value}, wiersz ${line}`,
    showNote: 'Wartość jest pokazywana taka, jaka jest na końcu swojego bloku, np. zmienna lokalna funkcji `main` – ' +
      'na końcu `main`.',
    frames: 'Układy styczne',
    narrower: 'Zawęź skalę',
    wider: 'Poszerz skalę',
    numberLegend: (name, low, high) =>
      `\`${name}\`: niebieski przy ${low} i mniej, szary przy 0, pomarańczowy przy ${high} i więcej.`,
    vectorLegend: (name, components, low, high) => `\`${name}\`: x jako czerwony, y jako zielony` +
      `${components > 2 ? ', z jako niebieski' : ' (niebieski pozostaje na połowie jasności)'}, każda składowa od ` +
      `zera przy ${low} i mniej do pełnej jasności przy ${high} i więcej` +
      `${components > 3 ? '; składowa w nie jest malowana (podaje ją sonda)' : ''}.`,
    notANumber: 'Magenta: NaN (nie-liczba) lub nieskończoność (tam, gdzie GPU tej przeglądarki potrafi to wykryć).',
    framesKey: 'Ze środka każdej ściany: T na czerwono, B = w (N × T) na zielono, N na niebiesko; kierunek do ' +
      'światła na żółto, ze środka sześcianu.',
    mirrored: (faces) => `Ściany odbite lustrzanie (w = −1, obrysowane na biało): ${faces.join(', ')}.`,
    noneMirrored: 'Żadna widoczna ściana nie jest odbita lustrzanie.',
    faces: ['przednia (+z)', 'tylna (-z)', 'górna (+y)', 'dolna (-y)', 'lewa (-x)', 'prawa (+x)'],
    notListed: (items) => `Pominięte: ${items.join('; ')}.`,
    notListedItem: (name, file, reason) => `\`${name}\` w ${file} (${reason})`,
    shownWhenBack: (name) =>
      `Kontekst WebGL został chwilowo utracony; wartość \`${name}\` zostanie pokazana po jego przywróceniu.`,
    cannotShow: (name, line) => `Nie można pokazać wartości \`${name}\`: nie udało się zbudować kopii pary, która ` +
      `ją maluje (${line}). Wyświetlany jest obraz.`,
    notInPair: (name) => `Wartości \`${name}\` nie ma w zastosowanej parze; wyświetlany jest obraz.`,
    probe: 'Wartości w pikselu',
    unpin: 'Odepnij sondę',
    probeHint: 'Kliknij sześcian, by przypiąć tam sondę; gdy obszar rysowania ma fokus, klawisze strzałek ' +
      'przesuwają ją o piksel.',
    noFloats: 'Ta przeglądarka nie umie rysować wartości zmiennoprzecinkowych, więc sonda nie może ich odczytać.',
    probeFailed: (line) => `Nie udało się zbudować kopii pary, która wylicza wszystkie wartości (${line}); sonda ` +
      'nie ma wartości.',
    pixel: (x, y) => `Piksel (${x}, ${y})`,
    nothingThere: (where) => `${where}: nie ma tam nic z sześcianu.`,
    onFace: (where, face) => `${where}, ściana ${face}:`,
    infinite: (sign) => `${sign}nieskończoność`,
    paused: 'Wstrzymano: żadne klatki nie są rysowane.',
    // A fraction takes the genitive singular: 59,8 klatki.
    rate: (perSecond, perFrame) => `${decimal(perSecond, 1)} klatki na sekundę, ${decimal(perFrame, 1)} ms na klatkę.`,
  },

  values: {
    noPair: `Nie ma pary tekstów shaderów do odczytania, ${onlyThePicture}`,
    readerFailed: `Parser GLSL strony nie poradził sobie z tą parą, ${onlyThePicture}`,
    readerFailedOn: (file) => `Parser GLSL strony nie poradził sobie z plikiem ${file}, ${onlyThePicture}`,
    tooLong: (file) => `${file} jest dłuższy, niż strona przyjmuje, ${onlyThePicture}`,
    tooMuchCode: (file, count, limit) => `${file} ma ${characters(count)} kodu poza komentarzami; parser GLSL ` +
      `strony czyta do ${characters(limit)}, ${onlyThePicture}`,
    noCode: (file) => `${file} nie zawiera kodu, ${onlyThePicture}`,
    noMain: (file) => `${file} nie ma funkcji \`main\`, ${onlyThePicture}`,
    tooDeep: (file) => `${file} ma zbyt głębokie zagnieżdżenia dla parsera GLSL strony, ${onlyThePicture}`,
    atLine: (file, line, what) => `${file}, wiersz ${line}${what}, ${onlyThePicture}`,
    directive: (name) => `: używa dyrektywy #${name}, której parser GLSL strony nie obsługuje`,
    strayHash: ': znak #, który nie zaczyna dyrektywy: parser GLSL strony nie umie odczytać tego wiersza',
    unreadable: ': parser GLSL strony nie umie odczytać tego wiersza',
    objectName: (name) => `: używa nazwy ${name}, której parser GLSL strony nie przyjmuje`,
    reservedName: (name) => `: używa nazwy ${name}, którą strona rezerwuje dla własnej zmiennej \`uniform\``,
    braceless: 'zadeklarowana jako całe ciało `if` lub pętli, bez nawiasów klamrowych',
    loopCounter: 'licznik pętli',
    loopCondition: 'zadeklarowana w warunku pętli',
    inSwitch: 'zadeklarowana w `switch`',
    array: 'tablica',
    structure: 'struktura',
    sampler: 'sampler',
    otherType: 'typu, którego strona nie umie przechwycić',
    notVarying: 'zmienna poza `main`, która nie jest `varying`',
    hiddenEarly: 'przesłonięta przez wewnętrzną zmienną lokalną o tej samej nazwie w miejscu wcześniejszego wyjścia ' +
      'z bloku',
    hiddenAtEnd: 'przesłonięta na końcu `main` przez zmienną lokalną o tej samej nazwie',
    hiddenAtReturn: 'przesłonięta przy `return` w `main` przez zmienną lokalną o tej samej nazwie',
  },

  editor: {
    'Find': 'Znajdź',
    'Replace': 'Zamień',
    'next': 'następne',
    'previous': 'poprzednie',
    'all': 'wszystkie',
    'match case': 'uwzględniaj wielkość liter',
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
    'Folded lines': 'Zwinięto wiersze od',
    'Unfolded lines': 'Rozwinięto wiersze od',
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
