// node tools/glue_file_system.mjs GLUE: the module's glue (emscripten's tastopisarz.js) sets up
// its file system (FS.staticInit: the root, /dev, /tmp, /proc) when the runtime starts, at
// the head of its pre-run step, rather than while the browser evaluates the glue. Setting it
// up throws and catches the file system's own errors (a name looked up before it is made),
// and the first error made or thrown with the glue's top level on the stack has the browser
// go through the whole glue's text again for the stack's source positions (1 to 3 ms on a
// first visit); in the pre-run step the stack holds a few small functions. Nothing uses the
// file system before that step: the glue's own users (the lesson files' loading, the
// runtime's start) and the page's (after the runtime is up) all come in it or later.
//
// The glue is rewritten in place; each piece must be there once, or the build stops.
import { readFileSync, writeFileSync, renameSync } from 'node:fs';

const [glue] = process.argv.slice(2);
let text = readFileSync(glue, 'utf8');
const once = (pattern, what) => {
  const found = text.match(new RegExp(pattern.source, 'g')) || [];
  if (found.length !== 1) throw new Error(`${glue}: ${found.length} times ${what} (once expected)`);
  return found[0];
};
const setUp = once(/FS\.staticInit\(\);/, 'the file system set up as the glue is evaluated');
const preRun = once(/function preRun\(\)\s*\{/, "the runtime's pre-run step");
text = text.replace(setUp, '').replace(preRun, `${preRun}if(!FS.root)FS.staticInit();`);
writeFileSync(glue + '.tmp', text);
renameSync(glue + '.tmp', glue);
