// node tools/inline_page.mjs IN OUT NAME=FILE...: writes the page IN as OUT with each script
// <script src="NAME"></script> and style sheet <link rel="stylesheet" href="NAME"> of the
// list replaced by FILE's text in the page itself, so that a visit runs them as soon as the
// page arrives, with no request of their own. Each named tag must be there once, and no
// FILE may hold the text that would end its element early.
import { readFileSync, writeFileSync, renameSync } from 'node:fs';

const [input, output, ...pairs] = process.argv.slice(2);
let page = readFileSync(input, 'utf8');
for (const pair of pairs) {
  const at = pair.indexOf('=');
  const name = pair.slice(0, at), file = pair.slice(at + 1);
  const text = readFileSync(file, 'utf8');
  const script = `<script src="${name}"></script>`, sheet = `<link rel="stylesheet" href="${name}">`;
  const [tag, element] = page.includes(script) ? [script, 'script'] : [sheet, 'style'];
  const count = page.split(tag).length - 1;
  if (count !== 1) throw new Error(`${input}: ${count} times ${tag} (once expected)`);
  if (text.toLowerCase().includes(`</${element}`)) throw new Error(`${file} holds </${element}: it cannot be put in the page`);
  page = page.replace(tag, () => `<${element}>\n${text.trimEnd()}\n</${element}>`);
}
writeFileSync(output + '.tmp', page);
renameSync(output + '.tmp', output);
