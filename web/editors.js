// One CodeMirror editor for a file of the shader pair: GLSL highlighting,
// line numbers, undo and search (CodeMirror's basic set-up), Ctrl+Enter
// (Cmd+Enter on a Mac) to apply, and marks on the lines a driver's log
// names.
import { basicSetup } from 'codemirror';
import { StreamLanguage } from '@codemirror/language';
import { shader } from '@codemirror/legacy-modes/mode/clike';
import { forEachDiagnostic, setDiagnostics } from '@codemirror/lint';
import { EditorState, Prec } from '@codemirror/state';
import { EditorView, keymap } from '@codemirror/view';

// `name` is the file's name, which is also the text area's accessible name;
// onRefused(line) hears of a change refused as larger than `maxLength`
// characters, which is refused before the editor takes it.
export function createEditor({ parent, name, text, maxLength, onApply, onChange, onRefused }) {
  const refuseHuge = EditorState.transactionFilter.of((transaction) => {
    if (!transaction.docChanged || transaction.newDoc.length <= maxLength)
      return transaction;
    onRefused(`${name}: the change would make it longer than the page takes; it was not made.`);
    return [];
  });
  const view = new EditorView({
    parent,
    state: EditorState.create({
      doc: text,
      extensions: [
        basicSetup,
        StreamLanguage.define(shader),
        // Above the basic set-up's own Mod-Enter, which inserts a line.
        Prec.highest(keymap.of([{ key: 'Mod-Enter', run: () => (onApply(), true) }])),
        EditorView.contentAttributes.of({ 'aria-label': name }),
        refuseHuge,
        EditorView.updateListener.of((update) => update.docChanged && onChange()),
      ],
    }),
  });
  return {
    view,
    text: () => view.state.doc.toString(),
    setText: (newText) => view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: newText } }),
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
