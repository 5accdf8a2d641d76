// The page around the program: the canvas, the keyboard, the sound and the program's folder.
// The program (tastopisarz.js, built from src/app/web_main.cpp and src/pc/web/) calls
// Module.tasto; its exported functions are called from the event handlers here.
'use strict';

(function () {
  // The module is asked for first (the page's HTML has the browser fetch it from the start)
  // and compiled from its bytes once they are all here, which the browser does off the
  // page's thread (compiled as they streamed in, most of its functions were checked on the
  // page's thread, the bytes coming in at once); its bytes are laid into the program's
  // folder too.
  //
  // A browser that suspends WebAssembly at the program's waits (JSPI) runs tastopisarz.js; one
  // without that runs the same program built with ASYNCIFY (tastopisarz-zgodny.js: its code
  // rewritten to unwind and rewind at each wait, about twice the size and slower to start).
  const suspends = typeof WebAssembly.Suspending === 'function' && typeof WebAssembly.promising === 'function';
  const programName = suspends ? 'tastopisarz' : 'tastopisarz-zgodny';
  const moduleLoad = fetch(programName + '.wasm', { credentials: 'same-origin' }).then(response => {
    if (!response.ok) throw new Error(programName + '.wasm: ' + response.status);
    return response.arrayBuffer();
  }).then(bytes => Promise.all([bytes, WebAssembly.compile(bytes)]));
  // The lesson files, the glue's package of them, are fetched here as well (the page's HTML
  // has the browser fetch them from the start) and handed to the glue when it asks for them,
  // rather than asked for again by the glue as it runs, which a first visit would wait for.
  const filesLoad = fetch(programName + '.data', { credentials: 'same-origin' }).then(response => {
    if (!response.ok) throw new Error(programName + '.data: ' + response.status);
    return response.arrayBuffer();
  });
  let filesHere = null;  // the package's bytes, once they are here
  filesLoad.then(bytes => { filesHere = bytes; }, () => {});
  // The first use of the page's local storage waits for the browser to load it: done now,
  // while the module loads, rather than in the program's start.
  try {
    void localStorage.length;
  } catch { /* no storage */ }
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const skipBox = document.getElementById('skip-intro');
  const rightAltBox = document.getElementById('right-alt');
  const endedPanel = document.getElementById('ended');
  const restartButton = document.getElementById('restart');
  const endedMessage = document.getElementById('ended-message');
  const failurePanel = document.getElementById('failure');
  const kSkipIntroKey = 'tastopisarz.pominPokazWstepny';
  const kWidth = 720, kHeight = 400;
  const kSilenceBeforeSuspendMs = 5000;

  // What the tests and the benchmark read; the page never acts on it.
  const stats = { navigationToFirstFrameMs: null, navigationToMainMs: null, frames: 0, lastFrameMs: null, runs: 0, state: 'loading',
                  audioBuffers: 0, soundBuffers: 0, audioState: 'none' };

  // --- The screen: the canvas takes the room above the controls in device pixels, where the
  // program draws the picture as large as fits (sharp at any scale: the canvas is shown pixel
  // for pixel); where the room has fewer pixels than the picture's 720 x 400 dots, the
  // canvas holds the dots and the browser shrinks it to fit. ---
  let programArea = [0, 0];  // the canvas's pixels as told to the program; 0 x 0: unscaled
  const controls = document.getElementById('controls');
  let placedRoom = null;  // the controls' height, margins and all, when the canvas was placed
  function controlsRoom() {
    const style = getComputedStyle(controls);
    return controls.offsetHeight + parseFloat(style.marginTop) + parseFloat(style.marginBottom);
  }
  function placeCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const room = placedRoom = controlsRoom();
    const width = document.documentElement.clientWidth, height = Math.max(0, window.innerHeight - room);
    // The canvas starts at the page's top left corner, on whole device pixels; it is no
    // higher than the picture at the full width needs (a phone upright keeps the controls
    // right below the picture).
    const pixelsWide = Math.floor(width * ratio);
    const pixelsHigh = Math.min(Math.floor(height * ratio), Math.ceil(pixelsWide * kHeight / kWidth));
    let canvasSize = [kWidth, kHeight];
    if (pixelsWide >= kWidth && pixelsHigh >= kHeight) {
      canvasSize = programArea = [pixelsWide, pixelsHigh];
      canvas.style.width = (pixelsWide / ratio) + 'px';
      canvas.style.height = (pixelsHigh / ratio) + 'px';
      canvas.classList.remove('shrunk');
    } else {
      programArea = [0, 0];
      const fit = Math.max(0.1, Math.min(width / kWidth, height / kHeight));
      canvas.style.width = (kWidth * fit) + 'px';
      canvas.style.height = (kHeight * fit) + 'px';
      canvas.classList.add('shrunk');
    }
    if (canvas.width !== canvasSize[0] || canvas.height !== canvasSize[1]) {
      canvas.width = canvasSize[0];
      canvas.height = canvasSize[1];
      picture = null;
    }
    stats.canvas = { width: canvas.width, height: canvas.height, ratio };
    if (stats.state !== 'loading' && stats.state !== 'failed') tellCanvasSize();
  }
  function tellCanvasSize() { Module._tasto_web_resize(programArea[0], programArea[1]); }
  window.addEventListener('resize', placeCanvas);
  // A scroll bar coming or going (the history's panel opened or closed) changes the room
  // without a resize; a page that no longer scrolls goes back to its top. The first call
  // comes when the browser has laid the page out for its first picture.
  new ResizeObserver(() => {
    if (getComputedStyle(document.documentElement).overflowY === 'hidden') window.scrollTo(0, 0);
    if (placed) placeCanvas();
    else placeFirst();
  }).observe(document.documentElement);

  // The program hands over the canvas's pixels a band of rows at a time: rows rows of the
  // canvas (areaWidth x areaHeight) at address, the first of them the canvas's row top; last
  // when the band ends a frame, all that the program draws at once.
  let picture = null;  // an ImageData over the band in the program's memory
  function present(address, x, y, width, height, top, rows, areaWidth, areaHeight, last) {
    if (!picture || picture.data.buffer !== HEAPU8.buffer || picture.address !== address ||
        picture.width !== areaWidth || picture.height !== rows) {
      picture =
          new ImageData(new Uint8ClampedArray(HEAPU8.buffer, address, areaWidth * rows * 4), areaWidth, rows);
      picture.address = address;
    }
    if (canvas.width !== areaWidth || canvas.height !== areaHeight) return;  // a size being changed
    context.putImageData(picture, 0, top, x, y - top, width, height);
    if (!last) return;
    const now = performance.now();
    if (stats.navigationToFirstFrameMs === null) {
      stats.navigationToFirstFrameMs = now;
      afterFirstFrame();
    }
    stats.frames++;
    stats.lastFrameMs = now;
  }

  // --- A device with a touch screen alone: the course needs a keyboard with keys. The note
  // goes away at the first key the page gets from one. ---
  const keyboardNote = document.getElementById('keyboard-note');
  keyboardNote.hidden = !window.matchMedia('(pointer: coarse) and (hover: none)').matches;
  // The controls' contents are laid out once the program's first frame is on the canvas:
  // their labels' text is most of the page's first layout (the font loaded for it), which
  // would come before the module's bytes reach its compiler. Until then their box keeps the
  // height of its line of labels (page.css), so that the canvas is placed where it stays. A
  // font whose line is of another height moves it once, when the contents are laid out; a
  // device that shows the note about the keyboard lays them out at once.
  if (!keyboardNote.hidden) controls.classList.remove('later');
  function showControls() {
    if (!controls.classList.contains('later')) return;
    controls.classList.remove('later');
    const laidOut = new ResizeObserver(() => {
      laidOut.disconnect();
      if (placedRoom !== null && controlsRoom() !== placedRoom) placeCanvas();
    });
    laidOut.observe(controls);
  }
  // The canvas is first placed when the browser has laid the page out anyway (the resize
  // observer's first call), or when the program starts, if that comes first; not as this
  // script runs, where reading the layout would have the browser lay the page out while the
  // module's bytes wait for this thread to hand them to the compiler.
  let placed = false;
  function placeFirst() {
    if (placed) return;
    placed = true;
    placeCanvas();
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
    // A form field beside the screen (the class panel's) takes its own keys.
    const preferenceBox = event.target === skipBox || event.target === rightAltBox;
    if (event.target instanceof HTMLInputElement && !preferenceBox) return;
    if (preferenceBox && event.code === 'Space' && stats.state !== 'running') return;
    if (stats.state === 'ended') {
      if (event.type === 'keydown' && (event.code === 'Enter' || event.code === 'NumpadEnter')) {
        event.preventDefault();
        restartRequested && restartRequested();
      }
      return;
    }
    if (stats.state !== 'running') return;
    if (event.type === 'keydown' && event.code && !keyboardNote.hidden) {
      keyboardNote.hidden = true;
      placeCanvas();
    }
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

  // --- The check boxes beside the screen: the preferences intro and polish_letters of the
  // program's tastopisarz.ini, a file of the program's folder kept in the browser like
  // TAST.CFG; the program reads them at each start. ---
  const kPreferencesFile = '/tasto/tastopisarz.ini';
  let preferenceBuffer = null;
  const kPreferenceBufferBytes = 64;
  function cString(text, offset) {
    stringToUTF8(text, preferenceBuffer + offset, kPreferenceBufferBytes / 2);
    return preferenceBuffer + offset;
  }
  function preference(key) {
    if (!preferenceBuffer) preferenceBuffer = Module._malloc(kPreferenceBufferBytes);
    return UTF8ToString(Module._tasto_web_preference(cString(key, 0)));
  }
  // A copy in the page's local storage serves a browser that gives the program no IndexedDB.
  const kPreferencesCopyKey = 'tastopisarz.ini';
  // The file with one value changed, laid into the folder and kept in the browser (while a
  // run waits, so the program's own saves are not in the way).
  function setPreference(key, value) {
    if (!preferenceBuffer) preferenceBuffer = Module._malloc(kPreferenceBufferBytes);
    const text = UTF8ToString(Module._tasto_web_with_preference(cString(key, 0), cString(value, kPreferenceBufferBytes / 2)));
    layPreferences(text);
    try {
      localStorage.setItem(kPreferencesCopyKey, text);
    } catch { /* not kept */
    }
  }
  function layPreferences(text) {
    FS.writeFile(kPreferencesFile, text);
    const bytes = new TextEncoder().encode(text);
    if (typeof tastoStore === 'undefined' || !tastoStore.database) return;
    tastoStore.database.then(db => db && tastoStore.db && tastoStore.put('tastopisarz.ini', bytes))
        .then(refused => {
          if (refused) console.error('Tastopisarz: the preferences could not be kept in the browser');
        });
  }
  // The folder is laid out, before the program reads the preferences for its first run.
  function preferencesReady() {
    // A choice an earlier version of the page kept on its own becomes the preference.
    try {
      const copy = localStorage.getItem(kPreferencesCopyKey);
      if (copy !== null && !FS.analyzePath(kPreferencesFile).exists) layPreferences(copy);
      const skipIntro = localStorage.getItem(kSkipIntroKey);
      if (skipIntro === '1' && preference('intro') === '') setPreference('intro', 'never');
      if (skipIntro !== null) localStorage.removeItem(kSkipIntroKey);
    } catch { /* no storage */ }
  }
  // The program has read the preferences for its first run: the check boxes show them (the
  // values of the keys' last lines, as preference() reads them).
  function preferencesShown(skipIntro, rightAlt) {
    skipBox.checked = skipIntro;
    rightAltBox.checked = rightAlt;
    skipBox.disabled = rightAltBox.disabled = false;
  }
  skipBox.addEventListener('change', () => {
    setPreference('intro', skipBox.checked ? 'never' : 'always');
    canvas.focus();
  });
  rightAltBox.addEventListener('change', () => {
    setPreference('polish_letters', rightAltBox.checked ? 'right-alt' : 'other-hand-alt');
    canvas.focus();
  });

  // --- The program's folder: the lesson files come preloaded with the page (/tasto), the
  // program file is the module's own bytes; the files the program saves there are kept in
  // the browser by the program itself (IndexedDB). ---
  let moduleBytes = null;
  let filesTarget = null;  // the buffer the glue was given for the lesson files' package
  let programMain = null;  // the module's main, run as a promise
  // The browser gives the page no storage: said once, beside the screen.
  function nothingKept() {
    if (stats.nothingKept) return;
    stats.nothingKept = true;
    document.getElementById('nothing-kept').hidden = false;
    placeCanvas();
  }
  // A new store the program was told of, which the browser could not make after all.
  if (typeof tastoStore !== 'undefined') tastoStore.onLost = nothingKept;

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
    showControls();
  }

  window.Module = {
    canvas,
    tasto: { present, wait, sound, finished, fail, nothingKept, preferencesReady, preferencesShown,
             pictureAt: (x, y, width, height) => { stats.picture = { x, y, width, height }; } },
    // The glue asks for the package as it runs, and lays its files into the folder once the
    // module is up: a package still on its way is a buffer of its size then, filled before
    // the module is handed over.
    getPreloadedPackage(name, size) {
      if (filesHere && filesHere.byteLength === size) return filesHere;
      filesTarget = new ArrayBuffer(size);
      return filesTarget;
    },
    // The module's bytes are fetched once, started, and laid into the program's folder. The
    // program's waits (its imports that hand back a promise, EM_ASYNC_JS, named so by the
    // glue) suspend the module until the promise settles, and give the page its turn.
    // The ASYNCIFY build unwinds at its waits by itself, and its glue runs main.
    instantiateWasm(imports, done) {
      for (const functions of suspends ? new Set(Object.values(imports)) : []) {  // one object under two names
        for (const [name, imported] of Object.entries(functions)) {
          if (name.startsWith('__asyncjs__')) functions[name] = new WebAssembly.Suspending(imported);
        }
      }
      Promise.all([moduleLoad, filesLoad])
        .then(([[bytes, compiled], lessonFiles]) => {
          moduleBytes = new Uint8Array(bytes);
          if (filesTarget) {
            if (lessonFiles.byteLength !== filesTarget.byteLength) throw new Error(programName + '.data: ' + lessonFiles.byteLength + ' B');
            new Uint8Array(filesTarget).set(new Uint8Array(lessonFiles));
          }
          return WebAssembly.instantiate(compiled, imports);
        })
        .then(instance => {
          if (suspends) programMain = WebAssembly.promising(instance.exports.main);
          done(instance);
        })
        .catch(error => fail('Nie można uruchomić programu: ' + error.message));
      return {};
    },
    // The runtime is up (the lesson files laid in the folder): the program runs, suspended at
    // each of its waits, until it stops on a fault.
    onRuntimeInitialized() {
      FS.writeFile('/tasto/tastopisarz.wasm', moduleBytes);
      placeFirst();
      tellCanvasSize();
      stats.state = 'running';
      stats.runs = 1;
      canvas.focus();
      stats.navigationToMainMs = performance.now();
      if (programMain) programMain(0, 0).catch(error => fail('Program przerwał pracę: ' + (error && error.message)));
    },
    print: text => console.log(text),
    printErr: text => console.error(text),
  };

  // Once the program's first frame is shown: the scripts of the history's panel and of the
  // class panel (in this order: the class panel takes over the runs handed to the history),
  // and when the page has a moment to spare, the service worker that keeps the page for
  // visits without a network (it fetches every file of the page; a browser without one, or a
  // page not served from a secure origin, runs as it is).
  function afterFirstFrame() {
    showControls();
    for (const name of ['history.js', 'klasa.js']) {
      const script = document.createElement('script');
      script.src = name;
      script.async = false;
      document.head.appendChild(script);
    }
    if (!('serviceWorker' in navigator)) return;
    (window.requestIdleCallback || (f => setTimeout(f, 200)))(() => {
      navigator.serviceWorker.register('service_worker.js')
        .then(() => navigator.serviceWorker.ready)
        .then(() => { stats.offlineReady = true; })
        .catch(error => console.warn('Tastopisarz: no service worker', error));
    });
  }

  // Read-only views for the page's tests.
  window.tastopisarz = Object.freeze({
    screenText: () => (stats.state === 'loading' ? '' : UTF8ToString(Module._tasto_web_screen_text())),
    screenAttributes: () =>
        (stats.state === 'loading' ? '' : UTF8ToString(Module._tasto_web_screen_attributes())),
    scanLog: () => (stats.state === 'loading' ? '' : UTF8ToString(Module._tasto_web_scan_log())),
    preferencesText: () => {
      try { return FS.readFile('/tasto/tastopisarz.ini', { encoding: 'utf8' }); } catch { return ''; }
    },
    stats: () => Object.assign(
        {}, stats,
        {audioState: audioState(), saves: typeof tastoStore === 'undefined' ? 0 : tastoStore.saves}),
  });

  // The program's glue (JSPI's is asked for from the page's head), written into the page
  // right after this script, so that the browser runs it as soon as it is here, before the
  // rest of its work on the page (a script added to the page would wait behind the page's
  // first picture).
  if (document.readyState === 'loading') {
    document.write(`<script src="${programName}.js"><\/script>`);
  } else {
    const glue = document.createElement('script');
    glue.src = programName + '.js';
    document.body.appendChild(glue);
  }
})();
