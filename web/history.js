// The learner's history beside the screen: a "Postępy" button opens a panel with the report
// (tastopisarz-historia.js, the history's own module, loaded after the program's first frame
// so that the program starts no later for it). The program hands each run over as it ends
// (window.tastoHistory.record); runs that come before the module is ready wait for it. The
// store, historia.sqlite, is kept in IndexedDB.
'use strict';

(function () {
  const kFolder = '/historia';
  const pending = [];
  let history = null, loading = false, saving = false, saveAgain = false;
  const state = { ready: false, recorded: 0, saves: 0, failure: null };

  const button = document.createElement('button');
  button.type = 'button';
  button.id = 'postepy-button';
  button.textContent = 'Postępy';
  button.setAttribute('aria-expanded', 'false');
  const panel = document.createElement('section');
  panel.id = 'postepy';
  panel.hidden = true;
  panel.setAttribute('aria-label', 'Postępy w nauce');
  function place() {
    const controls = document.getElementById('controls');
    if (controls) controls.appendChild(button);
    else document.body.appendChild(button);
    (document.querySelector('main') || document.body).appendChild(panel);
  }

  function render() {
    if (!history || panel.hidden) return;
    panel.innerHTML = history.UTF8ToString(history._tasto_history_panel());
  }
  button.addEventListener('click', () => {
    panel.hidden = !panel.hidden;
    button.setAttribute('aria-expanded', panel.hidden ? 'false' : 'true');
    if (!panel.hidden) {
      if (history) render();
      else panel.textContent = 'Wczytywanie historii…';
      load();
    }
    const canvas = document.getElementById('screen');
    if (canvas && panel.hidden) canvas.focus();
  });

  function save() {
    if (saving) { saveAgain = true; return; }
    saving = true;
    history.FS.syncfs(false, error => {
      saving = false;
      if (error) console.error('Tastopisarz: the history could not be kept in the browser', error);
      else state.saves++;
      if (saveAgain) { saveAgain = false; save(); }
    });
  }

  function take() {
    while (pending.length) {
      const json = pending.shift();
      const size = history.lengthBytesUTF8(json) + 1;
      const address = history._malloc(size);
      history.stringToUTF8(json, address, size);
      if (history._tasto_history_record(address) > 0) state.recorded++;
      history._free(address);
    }
    save();
    render();
  }

  function load() {
    if (loading) return;
    loading = true;
    const script = document.createElement('script');
    script.src = 'tastopisarz-historia.js';
    script.onload = () => {
      TastopisarzHistoria({
        print: text => console.log(text),
        printErr: text => console.error(text),
      }).then(module => {
        const FS = module.FS;
        FS.mkdir(kFolder);
        try {
          FS.mount(FS.filesystems.IDBFS, {}, kFolder);
        } catch (error) {
          // Without IndexedDB the history lasts as long as the page.
          state.failure = 'no IndexedDB';
        }
        FS.syncfs(true, error => {
          if (error) console.error('Tastopisarz: the history could not be read from the browser', error);
          history = module;
          state.ready = true;
          take();
          if (!panel.hidden) render();
        });
      });
    };
    script.onerror = () => { state.failure = 'tastopisarz-historia.js'; };
    document.head.appendChild(script);
  }

  // After the program's first frame, when the page has a moment to spare.
  function loadWhenIdle() {
    const shown = window.tastopisarz && window.tastopisarz.stats().frames > 0;
    if (!shown) { setTimeout(loadWhenIdle, 100); return; }
    (window.requestIdleCallback || (f => setTimeout(f, 200)))(load);
  }

  window.tastoHistory = Object.freeze({
    // A run as the program hands it over: a JSON export of one run.
    record(json) {
      pending.push(json);
      // Written once the program has gone on: nothing of it falls on the program's turn.
      if (history) setTimeout(take, 0);
      else load();
    },
    state: () => Object.assign({}, state, { pending: pending.length }),
  });

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', () => { place(); loadWhenIdle(); });
  else { place(); loadWhenIdle(); }
})();
