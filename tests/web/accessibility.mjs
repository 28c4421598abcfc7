// The page audited with axe-core for what WCAG 2.0 and 2.1 ask at levels A
// and AA, in the browser of the run, as a user's assistive technology would
// meet the page there.
//
// axe comes from the test server (harness.mjs serves it at axeScriptPath),
// added to the page as a <script src> of the page's own site: the page's
// Content-Security-Policy lets no inline script or eval run, and a script
// that the driver runs could not bring axe in otherwise in every engine.
// axe itself needs neither, and an audit during which the policy refused
// anything at all fails: axe's rules would have run without what it refused.
import { hangGuards } from './hang-guards.mjs';
import { axeScriptPath } from './harness.mjs';

// WCAG 2.0 and 2.1, levels A and AA, as axe tags its rules.
export const wcagTags = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'];

// The rules of `tags` that the document in `page` (a page from openPage)
// breaks, as axe reports them: [{ id, impact, help, nodes: [{ target,
// failureSummary }] }], impact one of 'minor', 'moderate', 'serious' and
// 'critical', target the CSS selectors that find the node. axe is loaded
// into a document once, at its first audit.
export async function audit(page, { tags = wcagTags } = {}) {
  const { violations, refused, failure } = await page.waitForPromise(auditInPage, { src: axeScriptPath, tags },
    { guard: hangGuards.accessibilityAudit });
  if (refused.length > 0)
    throw new Error(`the page's policy refused, during the audit: ${refused.join('; ')}` +
      (failure ? `; and ${failure}` : ''));
  if (failure)
    throw new Error(`axe in the page: ${failure}`);
  return violations;
}

// In the page, and so sent as its source text: it may use nothing of this
// file's scope.
async function auditInPage({ src, tags }) {
  const refused = [];
  const errors = [];
  const noteRefusal = (event) => refused.push(`${event.effectiveDirective} ${event.blockedURI || 'inline'}` +
    (event.sourceFile ? ` from ${event.sourceFile}:${event.lineNumber}` : ''));
  const noteError = (event) => errors.push(String(event.error ?? event.message));
  document.addEventListener('securitypolicyviolation', noteRefusal);
  addEventListener('error', noteError);
  try {
    if (window.axe === undefined) {
      await new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = src;
        script.addEventListener('load', resolve);
        script.addEventListener('error',
          () => reject(new Error(`${src} did not load: is axe-core installed (npm ci in tests/web)?`)));
        document.head.append(script);
      });
      if (window.axe === undefined)
        throw new Error(`${src} ran and made no axe${errors.length ? `: ${errors.join('; ')}` : ''}`);
    }
    const results = await window.axe.run(document, { runOnly: { type: 'tag', values: tags } });
    // A refusal is reported in a task of its own, after the call refused:
    // one more task, and every refusal of the run has been heard.
    await new Promise((resolve) => setTimeout(resolve, 0));
    return {
      refused,
      violations: results.violations.map(({ id, impact, help, nodes }) => ({
        id, impact, help, nodes: nodes.map(({ target, failureSummary }) => ({ target, failureSummary })),
      })),
    };
  } catch (error) {
    return { refused, failure: String(error) };
  } finally {
    document.removeEventListener('securitypolicyviolation', noteRefusal);
    removeEventListener('error', noteError);
  }
}
