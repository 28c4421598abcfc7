// One CodeMirror editor for a file of the shader pair: GLSL highlighting,
// line numbers, undo and search (CodeMirror's basic set-up), Ctrl+Enter
// (Cmd+Enter on a Mac) to apply, and marks on the lines a driver's log
// names. Its own words (the search panel's, say) are the page's language's,
// and follow a switch.
import { basicSetup } from 'codemirror';
import { isolateHistory } from '@codemirror/commands';
import { StreamLanguage } from '@codemirror/language';
import { shader } from '@codemirror/legacy-modes/mode/clike';
import { forEachDiagnostic, setDiagnostics } from '@codemirror/lint';
import { closeSearchPanel, openSearchPanel, searchPanelOpen } from '@codemirror/search';
import { Compartment, EditorState, Prec, StateEffect, StateField } from '@codemirror/state';
import { Decoration, EditorView, keymap } from '@codemirror/view';

import { editorPhrases, onSwitch, phrase } from './words.js';

// The span where `newText` differs from `oldText`: { from, to, insert }.
function changedSpan(oldText, newText) {
  let from = 0;
  while (from < oldText.length && from < newText.length && oldText[from] === newText[from])
    ++from;
  let end = 0;
  while (end < oldText.length - from && end < newText.length - from &&
    oldText[oldText.length - 1 - end] === newText[newText.length - 1 - end])
    ++end;
  return { from, to: oldText.length - end, insert: newText.slice(from, newText.length - end) };
}

// The lines an edit of the page's own changed (an experiment's), lit until
// the text changes again, so the student sees where it went.
const showChanged = StateEffect.define();
const changedLine = Decoration.line({ class: 'cm-page-edit' });
const changedLines = StateField.define({
  create: () => Decoration.none,
  update(lines, transaction) {
    const shown = transaction.effects.find((effect) => effect.is(showChanged));
    if (shown)
      return shown.value;
    return transaction.docChanged ? Decoration.none : lines;
  },
  provide: (field) => EditorView.decorations.from(field),
});

function linesOf(doc, from, to) {
  const lines = [];
  for (let n = doc.lineAt(from).number; n <= doc.lineAt(to).number; ++n)
    lines.push(changedLine.range(doc.line(n).from));
  return Decoration.set(lines);
}

// The editor's own words in the page's language. An open search panel made
// its words when it opened: it is opened again in the new ones.
function switchWords(view, words) {
  const searching = searchPanelOpen(view.state);
  if (searching)
    closeSearchPanel(view);
  view.dispatch({ effects: words.reconfigure(EditorState.phrases.of(editorPhrases())) });
  if (searching)
    openSearchPanel(view);
}

// `name` is the file's name, which is also the text area's accessible name;
// onRefused(line) hears of a change refused as larger than `maxLength`
// characters, which is refused before the editor takes it.
export function createEditor({ parent, name, text, maxLength, onApply, onChange, onRefused }) {
  const refuseHuge = EditorState.transactionFilter.of((transaction) => {
    if (!transaction.docChanged || transaction.newDoc.length <= maxLength)
      return transaction;
    onRefused(phrase('lab.editorRefused', name));
    return [];
  });
  const words = new Compartment();
  const view = new EditorView({
    parent,
    state: EditorState.create({
      doc: text,
      extensions: [
        basicSetup,
        words.of(EditorState.phrases.of(editorPhrases())),
        StreamLanguage.define(shader),
        // Above the basic set-up's own Mod-Enter, which inserts a line.
        Prec.highest(keymap.of([{ key: 'Mod-Enter', run: () => (onApply(), true) }])),
        // tabindex: the text area is a tab stop (it is contenteditable) but
        // names none, and a checker then takes the scrolling box around it
        // for one that no key can reach.
        EditorView.contentAttributes.of({ 'aria-label': name, tabindex: '0' }),
        refuseHuge,
        changedLines,
        EditorView.updateListener.of((update) => update.docChanged && onChange()),
      ],
    }),
  });
  onSwitch(() => switchWords(view, words));
  return {
    view,
    text: () => view.state.doc.toString(),
    setText: (newText) => view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: newText } }),
    // Changes the text to `newText` as an edit the student sees and can
    // undo by itself: only the span that differs is replaced, its lines
    // marked, the cursor put after it and scrolled into view in the editor
    // (the page itself stays where it is, the cube in view).
    showEdit(newText) {
      const span = changedSpan(view.state.doc.toString(), newText);
      if (span.from === span.to && span.insert === '')
        return;
      const end = span.from + span.insert.length;
      view.dispatch({ changes: span, selection: { anchor: end }, annotations: isolateHistory.of('full') });
      view.dispatch({ effects: showChanged.of(linesOf(view.state.doc, span.from, end)) });
      view.scrollDOM.scrollTop = Math.max(0, view.lineBlockAt(span.from).top - view.scrollDOM.clientHeight / 3);
    },
    // Marks each of `marks` ({ line, message, severity }) on its line; a
    // line the file does not have is left out.
    mark(marks) {
      const doc = view.state.doc;
      const diagnostics = marks.filter((m) => m.line >= 1 && m.line <= doc.lines).map((m) => {
        const line = doc.line(m.line);
        return { from: line.from, to: line.to, severity: m.severity, message: m.message };
      });
      view.dispatch(setDiagnostics(view.state, diagnostics));
    },
    markedLines() {
      const lines = [];
      forEachDiagnostic(view.state, (d) => lines.push(view.state.doc.lineAt(d.from).number));
      return lines;
    },
  };
}
