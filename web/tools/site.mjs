// Build steps of the site, run by web/CMakeLists.txt with node:
//   node site.mjs embed <glue.js> <module.wasm> <out.js>
//     The program as one script: emscripten's glue, then the module as hexadecimal text. Hex
//     keeps the module's byte boundaries, so gzip finds its repeats as in the module itself
//     (base64 splits bytes across characters: about 10 KB more, gzipped).
//   node site.mjs copy <in> <out>
//     The page's own script and the style sheets without their comments and indentation (the
//     page's script has no template literal across lines, and no line that starts a string
//     with //): about 3.5 KB less, gzipped.
//   node site.mjs worker <site folder> <template sw.js> <file>...
//     The service worker, with the site's files and a cache named by their content hash, so
//     that any change to any file makes a new worker and a new cache.
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [command, ...args] = process.argv.slice(2);
if (command === 'embed') {
  const [glue, wasm, out] = args;
  const hex = readFileSync(wasm).toString('hex');
  writeFileSync(out, `${readFileSync(glue, 'utf8')}\ncreateTrainer.hex = '${hex}';\n`);
} else if (command === 'copy') {
  const [from, to] = args;
  let text = readFileSync(from, 'utf8');
  if (from.endsWith('.css')) text = text.replace(/\/\*[\s\S]*?\*\//g, '');
  else text = text.split('\n').filter((line) => !/^\s*\/\//.test(line)).join('\n');
  writeFileSync(to, text.replace(/^\s+/gm, ''));
} else if (command === 'worker') {
  const [folder, template, ...names] = args;
  const files = names.sort();
  const hash = createHash('sha256');
  for (const name of files) hash.update(name).update('\0').update(readFileSync(join(folder, name)));
  const text = readFileSync(template, 'utf8')
    .replace("'@FILES@'", files.map((name) => `'${name}'`).join(', '))
    .replace('@HASH@', hash.digest('hex').slice(0, 16));
  writeFileSync(join(folder, 'sw.js'), text);
} else {
  console.error('usage: site.mjs copy <in> <out> | embed <glue.js> <module.wasm> <out.js> | worker <folder> <template> <file>...');
  process.exit(2);
}
