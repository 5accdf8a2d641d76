// The class panel: when the page comes from a school's server (tastopisarz-serwer answers
// api/ja), a "Klasa" button beside the screen opens a panel where the learner joins a class
// (its code, a name and a 4-digit PIN, which the page keeps to join again) and sees their runs
// as the server holds them. Every run the program hands over is recorded by the page's own
// history first and kept in a queue (localStorage) until the server has taken it; the queue is
// sent when the server answers, again after a reconnect. Each run carries its uid, so a run
// sent twice (an answer lost on the way) is stored once. Served by a plain static server, the
// page shows no panel and sends nothing.
'use strict';

(function() {
const kQueue = 'tasto-klasa-kolejka';
const kJoin = 'tasto-klasa';
const kBatch = 64;
const state = {
  server: false,
  joined: false,
  sent: 0,
  failures: 0
};
let sending = false, retry = null;

const read = (key, fallback) => {
  try {
    return JSON.parse(localStorage.getItem(key)) || fallback;
  } catch {
    return fallback;
  }
};
const write = (key, value) => {
  try {
    localStorage.setItem(key, JSON.stringify(value));
  } catch { /* the queue lasts as long as the page */
  }
};
let memoryQueue = read(kQueue, []);
const queue = () => memoryQueue;
const keepQueue = runs => {
  memoryQueue = runs;
  write(kQueue, runs);
};

const button = document.createElement('button');
button.type = 'button';
button.id = 'klasa-button';
button.textContent = 'Klasa';
button.hidden = true;
button.setAttribute('aria-expanded', 'false');
const panel = document.createElement('section');
panel.id = 'klasa';
panel.hidden = true;
panel.setAttribute('aria-label', 'Klasa');

function element(tag, text, attributes) {
  const e = document.createElement(tag);
  if (text !== undefined) e.textContent = text;
  for (const [k, v] of Object.entries(attributes || {})) e.setAttribute(k, v);
  return e;
}

async function call(method, path, body) {
  const response = await fetch(path, {
    method,
    credentials: 'same-origin',
    cache: 'no-store',
    headers: body ? {'Content-Type': 'application/json'} : {},
    body: body ? JSON.stringify(body) : undefined,
  });
  const type = response.headers.get('Content-Type') || '';
  const data = type.startsWith('application/json') ? await response.json() : null;
  return {status: response.status, data, retryAfter: Number(response.headers.get('Retry-After')) || 0};
}

async function join(code, name, pin) {
  const answer = await call('POST', 'api/dolacz', {code, name, pin});
  if (answer.status === 200 || answer.status === 201) {
    write(kJoin, {code, name, pin, className: answer.data.class});
    state.joined = true;
  }
  return answer;
}

function later(seconds) {
  clearTimeout(retry);
  retry = setTimeout(send, seconds * 1000);
}

async function send() {
  if (sending || !queue().length) return;
  sending = true;
  try {
    const batch = queue().slice(0, kBatch);
    let answer = await call('POST', 'api/przebiegi', {runs: batch});
    if (answer.status === 401) {
      const joined = read(kJoin, null);
      if (joined && (await join(joined.code, joined.name, joined.pin)).status < 300)
        answer = await call('POST', 'api/przebiegi', {runs: batch});
    }
    if (answer.status === 200 || answer.status === 400) {
      // Taken (or refused for good, which a resend does not change): out of the queue.
      if (answer.status === 400) console.error('Tastopisarz: the class server refused runs', answer.data);
      const done = new Set(batch.map(r => r.uid));
      keepQueue(queue().filter(r => !done.has(r.uid)));
      if (answer.status === 200) state.sent += answer.data.added;
      state.failures = 0;
      sending = false;
      render();
      if (queue().length) send();
      return;
    }
    state.failures++;
    later(answer.retryAfter || 15);
  } catch (error) {
    state.failures++;
    later(15);
  }
  sending = false;
  render();
}

function enqueue(json) {
  let runs = [];
  try {
    runs = JSON.parse(json).runs || [];
  } catch {
    return;
  }
  const held = new Set(queue().map(r => r.uid));
  keepQueue(queue().concat(runs.filter(r => r && r.uid && !held.has(r.uid))));
  send();
}

function joinForm(message) {
  const form = element('form', undefined, {id: 'klasa-dolacz'});
  form.append(element('p', 'Dołącz do klasy: kod podaje nauczyciel; PIN (4 cyfry) wymyśl sam i zapamiętaj.'));
  const field = (label, name, attributes) => {
    const l = element('label', label + ' ');
    l.append(element('input', undefined, Object.assign({name, required: ''}, attributes)));
    form.append(l, ' ');
  };
  field('Kod klasy', 'code', {maxlength: '12', autocomplete: 'off'});
  field('Imię', 'name', {maxlength: '40', autocomplete: 'off'});
  field('PIN', 'pin', {inputmode: 'numeric', pattern: '[0-9]{4}', maxlength: '4', autocomplete: 'off'});
  form.append(element('button', 'Dołącz', {type: 'submit'}));
  if (message) form.append(element('p', message, {role: 'alert'}));
  form.addEventListener('submit', async event => {
    event.preventDefault();
    const data = new FormData(form);
    try {
      const answer = await join(data.get('code'), data.get('name'), data.get('pin'));
      if (answer.status >= 300) {
        panel.replaceChildren(joinForm(answer.data ? answer.data.error : 'Błąd serwera.'));
        return;
      }
    } catch {
      panel.replaceChildren(joinForm('Serwer nie odpowiada; spróbuj za chwilę.'));
      return;
    }
    render();
    send();
  });
  return form;
}

async function render() {
  if (panel.hidden) return;
  const joined = read(kJoin, null);
  if (!joined) {
    panel.replaceChildren(joinForm());
    return;
  }
  const head = element('p', `Klasa: ${joined.className || joined.code} · uczeń: ${joined.name}`);
  const pending = queue().length;
  const status = element(
      'p', pending ? `Do wysłania na serwer: ${pending}` : 'Wszystkie przebiegi są na serwerze.',
      {id: 'klasa-kolejka'});
  const leave = element('button', 'Opuść klasę na tym komputerze', {type: 'button'});
  leave.addEventListener('click', async () => {
    try {
      await call('POST', 'api/wyloguj', {});
    } catch { /* offline: forgotten here all the same */
    }
    localStorage.removeItem(kJoin);
    state.joined = false;
    render();
  });
  const table = element('table', undefined, {id: 'klasa-przebiegi'});
  const say = text => {
    const tr = element('tr');
    tr.append(element('td', text));
    table.append(tr);
  };
  try {
    let answer = await call('GET', 'api/przebiegi');
    if (answer.status === 401 && (await join(joined.code, joined.name, joined.pin)).status < 300)
      answer = await call('GET', 'api/przebiegi');
    if (answer.status === 200) {
      const header = element('tr');
      for (const h of ['data', 'lekcja', 'WPM', 'precyzja', 'ocena']) header.append(element('th', h));
      table.append(header);
      for (const r of answer.data.runs.slice(-30).reverse()) {
        const row = element('tr', undefined, {'data-uid': r.uid});
        for (const v
                 of [r.local, r.lesson, r.aborted ? '–' : r.speed, r.aborted ? '–' : r.precision + ' %',
                     r.aborted ? 'przerwany' : r.grade])
          row.append(element('td', String(v)));
        table.append(row);
      }
      if (!answer.data.runs.length) say('Nie ma jeszcze przebiegów na serwerze.');
    } else {
      say(answer.data ? answer.data.error : 'Błąd serwera.');
    }
  } catch {
    say('Serwer nie odpowiada: przebiegi czekają na tym komputerze.');
  }
  panel.replaceChildren(head, status, table, leave);
}

button.addEventListener('click', () => {
  panel.hidden = !panel.hidden;
  button.setAttribute('aria-expanded', panel.hidden ? 'false' : 'true');
  render();
  const canvas = document.getElementById('screen');
  if (canvas && panel.hidden) canvas.focus();
});

// The program hands runs to window.tastoHistory: the page's history records them first.
function wrap() {
  const inner = window.tastoHistory;
  if (!inner) {
    setTimeout(wrap, 50);
    return;
  }
  window.tastoHistory = Object.freeze(Object.assign({}, inner, {
    record(json) {
      inner.record(json);
      if (state.server || read(kJoin, null)) enqueue(json);
    },
  }));
}

async function probe() {
  try {
    const answer = await call('GET', 'api/ja');
    if (!answer.data) return;  // a plain static server
    state.server = true;
    button.hidden = false;
    state.joined = answer.status === 200 && answer.data.role === 'learner';
    const joined = read(kJoin, null);
    if (!state.joined && joined) await join(joined.code, joined.name, joined.pin);
    send();
  } catch {
    // No answer (offline, the page from its cache): a page that joined keeps its queue for later.
    if (read(kJoin, null)) {
      button.hidden = false;
      later(15);
    }
  }
}

window.tastoKlasa = Object.freeze({
  state: () => Object.assign({}, state, {queued: queue().length}),
  send,
});
window.addEventListener('online', () => {
  state.failures = 0;
  send();
});

function place() {
  const controls = document.getElementById('controls');
  (controls || document.body).appendChild(button);
  (document.querySelector('main') || document.body).appendChild(panel);
  wrap();
  probe();
}
if (document.readyState === 'loading')
  document.addEventListener('DOMContentLoaded', place);
else
  place();
})();
