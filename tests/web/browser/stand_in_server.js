// A test-only stand-in for the class server (mojitan-server), speaking the part of its HTTP
// interface the pages use, until the browser tests run against the real one: the web build's
// static files, and for each class folder <shares>/<letter>: GET status, PUT records/<pc>,
// POST logs/<pc> (line ids kept, so a line sent twice is appended once), GET records and
// GET logs/<pc>. Loopback only; prints "port N" when it listens.
//
//   node stand_in_server.js WEB_FOLDER SHARES_FOLDER PUPIL_KEY TEACHER_KEY LOG_HEADER_FILE
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const [webFolder, shares, pupilKey, teacherKey, headerFile, portArgument] = process.argv.slice(2);
// The log's header line as the native programs write it (CP932, CR LF).
const header = (() => {
  const bytes = fs.readFileSync(headerFile);
  const end = bytes.indexOf(0x0a);
  return bytes.subarray(0, end + 1);
})();
const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.txt': 'text/plain; charset=utf-8',
                '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.svg': 'image/svg+xml' };
const lineIds = new Set();

function answer(response, status, text, failure) {
  const headers = { 'Content-Type': 'text/plain; charset=utf-8', 'Cache-Control': 'no-store' };
  if (failure) headers['Mojitan-Failure'] = String(failure);
  response.writeHead(status, headers);
  response.end(text || '');
}

function body(request) {
  return new Promise((resolve) => {
    const parts = [];
    request.on('data', (part) => parts.push(part));
    request.on('end', () => resolve(Buffer.concat(parts)));
  });
}

async function api(request, response, letter, rest) {
  const folder = path.join(shares, letter);
  const key = (request.headers.authorization || '').replace(/^Bearer /, '');
  const teacher = key === teacherKey;
  if (!teacher && key !== pupilKey) return answer(response, 403, 'wrong key');
  if (!fs.existsSync(folder)) return answer(response, 503, 'the class drive is not there', 72);
  const mjtn = path.join(folder, 'mjtn');
  let match;
  if (request.method === 'GET' && rest === 'status') return answer(response, 204);
  if (request.method === 'PUT' && (match = /^records\/([1-9]|[1-3][0-9]|40)$/.exec(rest))) {
    const bytes = await body(request);
    if (bytes.length !== 5) return answer(response, 400, 'a record is 5 bytes');
    fs.mkdirSync(mjtn, { recursive: true });
    const fd = fs.openSync(path.join(mjtn, match[1] + '.dat'), fs.constants.O_RDWR | fs.constants.O_CREAT, 0o664);
    fs.writeSync(fd, bytes, 0, 5, 0);
    fs.fsyncSync(fd);
    fs.closeSync(fd);
    return answer(response, 204);
  }
  if (request.method === 'POST' && (match = /^logs\/([1-9]|[1-3][0-9]|40)$/.exec(rest))) {
    const id = request.headers['mojitan-line-id'] || '';
    if (!/^[A-Za-z0-9_-]{16,64}$/.test(id)) return answer(response, 400, 'no line id');
    const line = await body(request);
    const text = line.toString('latin1');
    if (!text.endsWith('\r\n') || text.split(',')[1] !== match[1]) return answer(response, 422, 'not a line of this PC');
    const seen = letter + '/' + match[1] + '/' + id;
    if (lineIds.has(seen)) return answer(response, 204);
    fs.mkdirSync(path.join(mjtn, 'log'), { recursive: true });
    const file = path.join(mjtn, 'log', match[1] + '.csv');
    fs.appendFileSync(file, fs.existsSync(file) ? line : Buffer.concat([header, line]));
    lineIds.add(seen);
    return answer(response, 204);
  }
  if (request.method === 'GET' && rest === 'records') {
    if (!teacher) return answer(response, 403, 'the teacher\'s key only');
    const table = Buffer.alloc(240);
    for (let pc = 1; pc <= 40; pc++) {
      let bytes = Buffer.alloc(0);
      try { bytes = fs.readFileSync(path.join(mjtn, pc + '.dat')).subarray(0, 5); } catch (error) { /* none */ }
      table[(pc - 1) * 6] = bytes.length;
      bytes.copy(table, (pc - 1) * 6 + 1);
    }
    response.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Cache-Control': 'no-store' });
    return response.end(table);
  }
  if (request.method === 'GET' && (match = /^logs\/([1-9]|[1-3][0-9]|40)$/.exec(rest))) {
    if (!teacher) return answer(response, 403, 'the teacher\'s key only');
    try {
      const bytes = fs.readFileSync(path.join(mjtn, 'log', match[1] + '.csv'));
      response.writeHead(200, { 'Content-Type': 'text/csv; charset=Shift_JIS', 'Cache-Control': 'no-store' });
      return response.end(bytes);
    } catch (error) {
      return answer(response, 404, 'no log');
    }
  }
  return answer(response, 404, 'no such request');
}

const server = http.createServer(async (request, response) => {
  const url = new URL(request.url, 'http://localhost');
  const match = /^\/api\/v1\/classes\/([a-z])\/(.*)$/.exec(url.pathname);
  if (match) return api(request, response, match[1], match[2]);
  if (request.method !== 'GET' && request.method !== 'HEAD') return answer(response, 405, 'method');
  const file = path.resolve(webFolder, '.' + decodeURIComponent(url.pathname));
  if (!file.startsWith(path.resolve(webFolder) + path.sep)) return answer(response, 404, 'not here');
  fs.readFile(file, (error, bytes) => {
    if (error) return answer(response, 404, 'not here');
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                              'Cache-Control': 'no-cache' });
    response.end(bytes);
  });
});
server.listen(Number(portArgument || 0), '127.0.0.1', () => console.log('port ' + server.address().port));
process.on('SIGTERM', () => server.close(() => process.exit(0)));
