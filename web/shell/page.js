// Loads the game: checks for WebGL2 first (a clear message instead of a blank page), downloads the
// program (derby.wasm) and its files (derby.data) with one progress bar, then starts derby.js with both.
'use strict';
(function () {
  const loading = document.getElementById('loading');
  const fill = document.getElementById('loading-fill');
  const text = document.getElementById('loading-text');
  const message = document.getElementById('message');
  const canvas = document.getElementById('canvas');

  function showMessage(title, detail) {
    loading.classList.add('hidden');
    message.innerHTML = '';
    const b = document.createElement('b');
    b.textContent = title;
    const p = document.createElement('div');
    p.textContent = detail;
    message.append(b, p);
    message.classList.remove('hidden');
    console.error('[Page] ' + title + ': ' + detail);
  }

  function hasWebGL2() {
    try {
      return !!document.createElement('canvas').getContext('webgl2');
    } catch (e) {
      return false;
    }
  }

  if (!hasWebGL2()) {
    showMessage('This browser cannot show Derby',
                'Derby needs WebGL 2, which this browser has switched off or does not have. ' +
                'Try a current Chrome, Firefox or Safari, or turn on hardware acceleration.');
    return;
  }

  // Downloads every file with progress; sizes come from Content-Length (the bar moves by bytes received).
  async function download(urls) {
    const received = new Array(urls.length).fill(0);
    const totals = new Array(urls.length).fill(0);
    const show = () => {
      const total = totals.reduce((a, b) => a + b, 0);
      const got = received.reduce((a, b) => a + b, 0);
      const fraction = total > 0 ? Math.min(1, got / total) : 0;
      fill.style.width = (fraction * 100).toFixed(1) + '%';
      text.textContent = 'Loading… ' + (got / 1048576).toFixed(1) + ' MB';
    };
    return Promise.all(urls.map(async (url, i) => {
      const response = await fetch(url);
      if (!response.ok) throw new Error(url + ': HTTP ' + response.status);
      totals[i] = Number(response.headers.get('Content-Length')) || 0;
      if (!response.body) return new Uint8Array(await response.arrayBuffer()).buffer;
      const reader = response.body.getReader();
      const chunks = [];
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        chunks.push(value);
        received[i] += value.length;
        show();
      }
      const bytes = new Uint8Array(received[i]);
      let at = 0;
      for (const c of chunks) { bytes.set(c, at); at += c.length; }
      return bytes.buffer;
    }));
  }

  download(['derby.wasm', 'derby.data']).then(([wasm, data]) => {
    text.textContent = 'Starting…';
    window.Module = {
      canvas: canvas,
      wasmBinary: wasm,
      getPreloadedPackage: () => data,
      print: (line) => console.log(line),
      printErr: (line) => console.log(line),
      onDerbyEvent: (kind, detail) => {
        if (kind === 'ready') {
          loading.classList.add('hidden');
          window.derbyReady = true;
        } else {
          showMessage('Derby could not start', detail);
        }
      },
      onAbort: (what) => showMessage('Derby stopped', String(what)),
    };
    const script = document.createElement('script');
    script.src = 'derby.js';
    script.onerror = () => showMessage('Derby could not load', 'derby.js did not load.');
    document.body.appendChild(script);
  }).catch((e) => showMessage('Derby could not load', String(e && e.message || e)));
})();
