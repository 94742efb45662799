// make-page.mjs VERSION PAGE.html PAGE.css PAGE.js TOOL.js TOOL.wasm OUT.html
// Writes the page as one file: the CSS, the tool's script, the page's
// script and the tool's WebAssembly (base64, handed to the tool's loader by
// the page's script) put in place of the template's markers, and a
// Content-Security-Policy that allows these scripts and this style by their
// digests, the compiling of WebAssembly, and nothing else: no request of any
// kind. Same inputs, same bytes.
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';

const [version, templateFile, cssFile, pageJsFile, toolJsFile, wasmFile, outFile] = process.argv.slice(2);
if (!outFile) {
  console.error('usage: make-page.mjs VERSION PAGE.html PAGE.css PAGE.js TOOL.js TOOL.wasm OUT.html');
  process.exit(2);
}
const text = (file) => readFileSync(file, 'utf8');
const css = text(cssFile);
const toolJs = text(toolJsFile).trimEnd();
const pageJs = text(pageJsFile);

// Inline text ends at the first "</script" or "</style" whatever follows,
// and "<!--" in a script can change how the rest of the page is read.
for (const [name, content, end] of [[cssFile, css, '</style'], [toolJsFile, toolJs, '</script'],
  [pageJsFile, pageJs, '</script']]) {
  const lower = content.toLowerCase();
  if (lower.includes(end) || lower.includes('<!--') || lower.includes('<script')) {
    console.error(`make-page.mjs: ${name} holds ${end}, <!-- or <script, which would end or change its element`);
    process.exit(1);
  }
}

const digest = (content) => `'sha256-${createHash('sha256').update(content, 'utf8').digest('base64')}'`;
const policy = [
  "default-src 'none'",
  `script-src ${digest(toolJs)} ${digest(pageJs)} 'wasm-unsafe-eval'`,
  `style-src ${digest(css)}`,
  "base-uri 'none'",
  "form-action 'none'",
].join('; ');

const values = {
  '@CSP@': policy,
  '@VERSION@': version,
  '@PAGE_CSS@': css,
  '@TOOL_JS@': toolJs,
  '@PAGE_JS@': pageJs,
  '@TOOL_WASM@': readFileSync(wasmFile).toString('base64'),
};
let page = text(templateFile);
for (const marker of Object.keys(values)) {
  if (!page.includes(marker)) {
    console.error(`make-page.mjs: ${templateFile} has no ${marker}`);
    process.exit(1);
  }
}
// One pass, so that nothing put in is read as a marker again.
page = page.replace(/@(CSP|VERSION|PAGE_CSS|TOOL_JS|PAGE_JS|TOOL_WASM)@/g, (marker) => values[marker]);
writeFileSync(outFile, page);
