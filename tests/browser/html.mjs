// qaw's HTML as a reader sees it in Chromium: the text is set in a monospaced face, the page
// prints with a new sheet at each page break and nowhere else, and the page's text is the
// text output's, line breaks aside.
// Usage: node html.mjs QAW WORK_DIR DOCUMENT...
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchBrowser } from './launch.mjs';

const [qaw, work, ...documents] = process.argv.slice(2);
if (!qaw || !work || documents.length === 0) {
  throw new Error('usage: node html.mjs QAW WORK_DIR DOCUMENT...');
}
mkdirSync(work, { recursive: true });

const convert = (document, to, out) =>
  execFileSync(qaw, ['convert', document, '--to', to, '-o', out], { stdio: 'inherit' });

// Leaf page objects of a PDF; Chromium writes each as "/Type /Page".
const pdfPages = (pdf) => (Buffer.from(pdf).toString('latin1').match(/\/Type\s*\/Page(?![a-zA-Z])/g) || []).length;

// Line breaks aside: the text's paragraphs and page breaks against the page's blocks.
const words = (text) => text.split(/[\n\f]+/).filter((line) => line !== '');

let failed = 0;
let passed = 0;
const check = (name, ok, detail) => {
  if (ok) {
    passed += 1;
  } else {
    failed += 1;
    console.log(`FAILED ${name}${detail ? `: ${detail}` : ''}`);
  }
};

const browser = await launchBrowser();
try {
  for (const document of documents) {
    const name = path.basename(document, path.extname(document));
    const html = path.join(work, `${name}.html`);
    const text = path.join(work, `${name}.txt`);
    convert(document, 'html', html);
    convert(document, 'text', text);
    const expected = readFileSync(text, 'utf8');
    const breaks = (expected.match(/\f/g) || []).length;

    const page = await browser.newPage();
    await page.setViewport({ width: 1000, height: 1200 });
    await page.goto(pathToFileURL(html).href, { waitUntil: 'load' });

    // Every paragraph in font 1 names the generic family last, and the face it resolves to
    // gives every character one width.
    const fonts = await page.evaluate(() => {
      const probe = (p, s) => {
        const span = document.createElement('span');
        span.textContent = s;
        p.append(span);
        const width = span.getBoundingClientRect().width;
        span.remove();
        return width;
      };
      return [...document.querySelectorAll('p:not([class~="x"])')].slice(0, 3).map((p) => ({
        family: getComputedStyle(p).fontFamily,
        narrow: probe(p, 'i'.repeat(40)),
        wide: probe(p, 'W'.repeat(40)),
      }));
    });
    for (const font of fonts) {
      check(`${name}: generic family`, /,\s*monospace$/.test(font.family), font.family);
      check(`${name}: one width for i and W`, Math.abs(font.narrow - font.wide) < 0.5,
        `${font.narrow} against ${font.wide}`);
    }
    const client = await page.target().createCDPSession();
    const { nodeId } = await client.send('DOM.querySelector', {
      nodeId: (await client.send('DOM.getDocument')).root.nodeId, selector: 'p',
    });
    const used = (await client.send('CSS.enable').then(() =>
      client.send('CSS.getPlatformFontsForNode', { nodeId }))).fonts.map((f) => f.familyName);

    const shown = await page.evaluate(() => document.body.innerText);
    const want = words(expected);
    const got = words(shown);
    const first = want.findIndex((line, i) => line !== got[i]);
    check(`${name}: page text`, first < 0 && want.length === got.length,
      first < 0 ? `${got.length} lines against ${want.length}`
        : `line ${first}: ${JSON.stringify(got[first])} against ${JSON.stringify(want[first])}`);

    // Printed on letter paper as the page asks, and on sheets so tall that no page of the
    // document fills one: there only the page breaks start sheets.
    const letter = await page.pdf({ preferCSSPageSize: true });
    await page.addStyleTag({ content: '@page { size: 8.5in 200in; }' });
    const tall = await page.pdf({ preferCSSPageSize: true });
    check(`${name}: sheets at the page breaks`, pdfPages(tall) === breaks + 1,
      `${pdfPages(tall)} sheets for ${breaks} page breaks`);
    check(`${name}: letter paper`, pdfPages(letter) >= breaks + 1,
      `${pdfPages(letter)} sheets for ${breaks} page breaks`);
    writeFileSync(path.join(work, `${name}.pdf`), letter);
    await page.screenshot({ path: path.join(work, `${name}.png`), fullPage: true });
    console.log(`${name}: font ${used.join(', ')}; ${got.length} lines; ` +
      `${pdfPages(letter)} letter sheets, ${breaks} page breaks`);
    await page.close();
  }
} finally {
  await browser.close();
}
console.log(`HTML in Chromium: ${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
