// The browser side of files/browser_store.h: the records of the store in IndexedDB. One
// database, "/store", with one object store, "FILE_DATA", whose records are keyed
// "/store/NAME" and hold { timestamp, mode, contents } (the layout of emscripten's IDBFS, in
// which earlier versions of the page kept TAST.CFG, so that their records are read as they
// are). A script of its own that the page loads before the module (the EM_JS functions of
// browser_store.cpp call tastoStore): the store is opened and read while the module loads.
var tastoStore = {
  kDatabase: '/store',
  kVersion: 21,
  kObjects: 'FILE_DATA',
  kPrefix: '/store/',
  kOpenTimeoutMs: 5000,
  kRegularFile: 0o100000,
  kFileType: 0o170000,
  db: null,        // the open database, once the browser has given it (and its records read)
  database: null,  // resolves to the open database, or to null without storage
  records: [],     // what the opening found: { name, contents (a Uint8Array) or null, size }
  saves: 0,        // the puts the browser has taken (read by the page's tests)
  // Called when a store the program was told of (a new one, answered before it was ready)
  // cannot be had after all: the program's saves are then kept nowhere, as without storage.
  onLost: null,

  // Resolves to the open database, or to null when the browser gives the page none. made()
  // is called as the browser begins to make the database anew (it did not exist).
  openDatabase(made) {
    return new Promise(resolve => {
      let settled = false;
      const settle = db => {
        if (!settled) {
          settled = true;
          clearTimeout(timer);
          resolve(db);
        }
      };
      const timer = setTimeout(() => settle(null), this.kOpenTimeoutMs);
      let request;
      try {
        // Reading indexedDB itself throws where the page may keep nothing (a SecurityError).
        if (typeof indexedDB === 'undefined' || !indexedDB) {
          settle(null);
          return;
        }
        request = indexedDB.open(this.kDatabase, this.kVersion);
      } catch (error) {
        settle(null);
        return;
      }
      request.onupgradeneeded = event => {
        const db = request.result;
        if (!db.objectStoreNames.contains(this.kObjects)) {
          db.createObjectStore(this.kObjects).createIndex('timestamp', 'timestamp', {unique: false});
        }
        if (event.oldVersion === 0 && !settled) made();
      };
      request.onsuccess = () => {
        const db = request.result;
        if (settled) {
          db.close();
          return;
        }
        // Another tab that upgrades the database closes this connection: saves fail from then on.
        db.onversionchange = () => {
          db.close();
          this.db = null;
        };
        settle(db);
      };
      request.onerror = event => {
        event.preventDefault();
        settle(null);
      };
      request.onblocked = () => settle(null);
    });
  },

  reading: null,  // the reading begun as this script runs, until open takes it

  // Opens the store and reads its records: their number, or -1 without storage. The first
  // reading begins as this script runs.
  open() {
    const reading = this.reading || this.read();
    this.reading = null;
    return reading;
  },

  // A database the browser makes anew holds no records: the answer (0) comes as the making
  // begins, without waiting for it to be done, and the saves wait for it instead.
  read() {
    return new Promise(resolve => {
      let answered = false;
      const answer = count => {
        if (!answered) {
          answered = true;
          resolve(count);
        }
      };
      this.records = [];
      this.database = this.openDatabase(() => answer(0)).then(async db => {
        const made = answered;
        if (db && !made && !(await this.readRecords(db))) {
          db.close();
          db = null;
        }
        this.db = db;
        answer(db ? this.records.length : -1);
        if (made && !db && typeof this.onLost === 'function') this.onLost();
        return db;
      });
    });
  },

  // The records of an open database into this.records; false when they cannot be read.
  async readRecords(db) {
    let records;
    try {
      records = await new Promise((resolve, reject) => {
        const objects = db.transaction(this.kObjects, 'readonly').objectStore(this.kObjects);
        const keys = objects.getAllKeys();
        const values = objects.getAll();
        values.onsuccess = () => resolve({keys: keys.result, values: values.result});
        values.onerror = () => reject(values.error);
      });
    } catch (error) {
      return false;
    }
    this.records = [];
    records.keys.forEach((key, i) => {
      if (typeof key !== 'string' || !key.startsWith(this.kPrefix)) return;
      const name = key.slice(this.kPrefix.length);
      if (name === '' || name.includes('/')) return;
      const value = records.values[i];
      const isFile =
          value && typeof value.mode === 'number' && (value.mode & this.kFileType) === this.kRegularFile;
      const contents = isFile && value.contents instanceof Uint8Array ? value.contents :
          isFile && value.contents instanceof ArrayBuffer             ? new Uint8Array(value.contents) :
                                                                        null;
      this.records.push({name, contents, size: contents ? contents.length : 0});
    });
    return true;
  },

  // Stores bytes as the file name: 0 when the browser has it, 1 for a full quota, 2 otherwise,
  // 3 when the browser keeps nothing for the page after all (a new store that could not be
  // made). A store still being made is waited for.
  async put(name, bytes) {
    const copy = bytes.slice();
    if (!(await this.database)) return 3;  // every put waits alike: they are stored in order
    const db = this.db;
    if (!db) return 2;
    return new Promise(resolve => {
      let transaction;
      try {
        transaction = db.transaction(this.kObjects, 'readwrite');
        transaction.objectStore(this.kObjects)
            .put(
                {timestamp: new Date(), mode: this.kRegularFile | 0o644, contents: copy},
                this.kPrefix + name);
      } catch (error) {
        resolve(error && error.name === 'QuotaExceededError' ? 1 : 2);
        return;
      }
      transaction.oncomplete = () => {
        this.saves++;
        resolve(0);
      };
      transaction.onabort = () => {
        const error = transaction.error;
        resolve(error && error.name === 'QuotaExceededError' ? 1 : 2);
      };
    });
  },
};
tastoStore.reading = tastoStore.read();
