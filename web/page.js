// The page around the program: the canvas, the keyboard, the sound and the program's folder.
// The program (tastopisarz.js, built from src/app/web_main.cpp and src/pc/web/) calls
// Module.tasto; its exported functions are called from the event handlers here.
'use strict';

(function () {
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const skipBox = document.getElementById('skip-intro');
  const endedPanel = document.getElementById('ended');
  const restartButton = document.getElementById('restart');
  const endedMessage = document.getElementById('ended-message');
  const failurePanel = document.getElementById('failure');
  const kSkipIntroKey = 'tastopisarz.pominPokazWstepny';
  const kWidth = 720, kHeight = 400;
  const kSilenceBeforeSuspendMs = 5000;

  // What the tests and the benchmark read; the page never acts on it.
  const stats = { navigationToFirstFrameMs: null, frames: 0, lastFrameMs: null, runs: 0, state: 'loading',
                  audioBuffers: 0, soundBuffers: 0, audioState: 'none' };

  // --- The screen: whole device pixels per dot where it fits, else shrunk to fit. ---
  function placeCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const room = document.getElementById('controls').offsetHeight + 24;
    const width = window.innerWidth, height = window.innerHeight - room;
    const scale = Math.floor(Math.min(width * ratio / kWidth, height * ratio / kHeight));
    if (scale >= 1) {
      canvas.style.width = (kWidth * scale / ratio) + 'px';
      canvas.style.height = (kHeight * scale / ratio) + 'px';
    } else {
      const fit = Math.max(0.1, Math.min(width / kWidth, height / kHeight));
      canvas.style.width = (kWidth * fit) + 'px';
      canvas.style.height = (kHeight * fit) + 'px';
    }
  }
  window.addEventListener('resize', placeCanvas);
  placeCanvas();

  let picture = null;  // an ImageData over the program's RGBA picture in its memory
  function present(address, x, y, width, height) {
    if (!picture || picture.data.buffer !== HEAPU8.buffer || picture.address !== address) {
      picture = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, address, kWidth * kHeight * 4),
                              kWidth, kHeight);
      picture.address = address;
    }
    context.putImageData(picture, 0, 0, x, y, width, height);
    const now = performance.now();
    if (stats.navigationToFirstFrameMs === null) stats.navigationToFirstFrameMs = now;
    stats.frames++;
    stats.lastFrameMs = now;
  }

  // --- Waiting: until the time is up or the program has input. ---
  let wakeUp = null;
  function wait(ms) {
    return new Promise(resolve => {
      const timer = setTimeout(() => { wakeUp = null; resolve(0); }, ms);
      wakeUp = () => { clearTimeout(timer); wakeUp = null; resolve(1); };
    });
  }
  function wake() { if (wakeUp) wakeUp(); }

  // --- Sound: a square wave made by the program, pulled by the audio output. Browsers let
  // sound start only after a user's gesture: it starts on the first key. ---
  let audio = null, processor = null, speakerHz = 0, lastSoundChange = performance.now();
  function startAudio() {
    if (audio) return;
    const AudioContextClass = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextClass) return;
    try {
      audio = new AudioContextClass();
      processor = audio.createScriptProcessor(1024, 0, 1);
      processor.onaudioprocess = event => {
        const out = event.outputBuffer.getChannelData(0);
        const address = stats.state === 'running' ? Module._tasto_web_audio(out.length, audio.sampleRate) : 0;
        if (address) out.set(HEAPF32.subarray(address >> 2, (address >> 2) + out.length));
        else out.fill(0);
        stats.audioBuffers++;
        if (address && out.some(sample => sample !== 0)) stats.soundBuffers++;
        // While silent, the output sleeps instead of asking for samples many times a second.
        if (speakerHz === 0 && performance.now() - lastSoundChange > kSilenceBeforeSuspendMs &&
            audio.state === 'running') audio.suspend();
      };
      processor.connect(audio.destination);
      Module._tasto_web_audio_start(audio.sampleRate);
      if (speakerHz === 0) lastSoundChange = performance.now();
    } catch (error) {
      audio = null;  // no sound: the program runs silent
    }
  }
  function audioState() { return audio ? audio.state : 'none'; }
  function sound(hz) {
    speakerHz = hz;
    lastSoundChange = performance.now();
    if (audio && hz !== 0 && audio.state === 'suspended') audio.resume();
  }

  // --- The keyboard: physical keys (event.code); every key the program takes is kept from
  // the browser. ---
  let restartRequested = null;
  let codeBuffer = 0;
  const kCodeBufferBytes = 64;
  function onKey(event) {
    if (event.target === skipBox && event.code === 'Space' && stats.state !== 'running') return;
    if (stats.state === 'ended') {
      if (event.type === 'keydown' && (event.code === 'Enter' || event.code === 'NumpadEnter')) {
        event.preventDefault();
        restartRequested && restartRequested();
      }
      return;
    }
    if (stats.state !== 'running') return;
    if (event.type === 'keydown') startAudio();
    // A direct call: while the program waits, ccall would hand back a promise, not the answer.
    if (!codeBuffer) codeBuffer = Module._malloc(kCodeBufferBytes);
    stringToUTF8(event.code, codeBuffer, kCodeBufferBytes);
    // The event's moment on the page's clock (a browser that stamps events otherwise gets now).
    const moment = Math.abs(event.timeStamp - performance.now()) < 60000 ? event.timeStamp : performance.now();
    const taken = Module._tasto_web_key(codeBuffer, event.type === 'keydown' ? 1 : 0, event.repeat ? 1 : 0, moment);
    if (taken) {
      event.preventDefault();
      event.stopPropagation();
    }
    wake();
  }
  window.addEventListener('keydown', onKey, true);
  window.addEventListener('keyup', onKey, true);
  function onFocusLost() {
    if (stats.state !== 'running') return;
    Module._tasto_web_blur();
    wake();
  }
  window.addEventListener('blur', onFocusLost);
  document.addEventListener('visibilitychange', () => { if (document.hidden) onFocusLost(); });

  // --- The check box beside the screen: remembered in the browser, read at each start. ---
  // A browser that keeps no storage for the page only forgets the choice.
  try { skipBox.checked = localStorage.getItem(kSkipIntroKey) === '1'; } catch { /* unchecked */ }
  skipBox.addEventListener('change', () => {
    try { localStorage.setItem(kSkipIntroKey, skipBox.checked ? '1' : '0'); } catch { /* not kept */ }
    canvas.focus();
  });

  // --- The program's folder: the lesson files come preloaded with the page (/tasto), the
  // program file is the module's own bytes; the files the program saves there are kept in
  // the browser by the program itself (IndexedDB). ---
  let moduleBytes = null;
  // The browser gives the page no storage: said once, beside the screen.
  function nothingKept() {
    stats.nothingKept = true;
    document.getElementById('nothing-kept').hidden = false;
  }

  function finished(code, failure) {
    stats.state = 'ended';
    stats.exitCode = code;
    stats.failure = failure;
    endedMessage.textContent = failure ? `Program zakończył pracę: ${failure}` : 'Program zakończył pracę.';
    endedPanel.hidden = false;
    restartButton.focus();
    return new Promise(resolve => {
      restartRequested = () => {
        restartRequested = null;
        endedPanel.hidden = true;
        stats.state = 'running';
        stats.runs++;
        canvas.focus();
        resolve();
      };
    });
  }
  restartButton.addEventListener('click', () => restartRequested && restartRequested());

  function fail(message) {
    stats.state = 'failed';
    failurePanel.textContent = message;
    failurePanel.hidden = false;
  }

  window.Module = {
    canvas,
    tasto: {present, wait, sound, finished, fail, nothingKept, skipIntro: () => skipBox.checked},
    // The module's bytes are fetched once, started, and laid into the program's folder.
    instantiateWasm(imports, done) {
      fetch('tastopisarz.wasm', { credentials: 'same-origin' })
        .then(response => {
          if (!response.ok) throw new Error('tastopisarz.wasm: ' + response.status);
          return response.arrayBuffer();
        })
        .then(bytes => { moduleBytes = new Uint8Array(bytes); return WebAssembly.instantiate(bytes, imports); })
        .then(result => done(result.instance))
        .catch(error => fail('Nie można uruchomić programu: ' + error.message));
      return {};
    },
    onRuntimeInitialized() {
      FS.writeFile('/tasto/tastopisarz.wasm', moduleBytes);
      stats.state = 'running';
      stats.runs = 1;
      canvas.focus();
    },
    print: text => console.log(text),
    printErr: text => console.error(text),
  };

  // Read-only views for the page's tests.
  window.tastopisarz = Object.freeze({
    screenText: () => (stats.state === 'loading' ? '' : UTF8ToString(Module._tasto_web_screen_text())),
    screenAttributes: () =>
        (stats.state === 'loading' ? '' : UTF8ToString(Module._tasto_web_screen_attributes())),
    scanLog: () => (stats.state === 'loading' ? '' : UTF8ToString(Module._tasto_web_scan_log())),
    stats: () => Object.assign(
        {}, stats,
        {audioState: audioState(), saves: typeof tastoStore === 'undefined' ? 0 : tastoStore.saves}),
  });
})();
