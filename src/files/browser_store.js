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
  db: null,
  records: [],  // what the opening found: { name, contents (a Uint8Array) or null, size }
  saves: 0,     // the puts the browser has taken (read by the page's tests)

  // Resolves to the open database, or to null when the browser gives the page none.
  openDatabase() {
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
      request.onupgradeneeded = () => {
        const db = request.result;
        if (!db.objectStoreNames.contains(this.kObjects)) {
          db.createObjectStore(this.kObjects).createIndex('timestamp', 'timestamp', {unique: false});
        }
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

  async read() {
    const db = await this.openDatabase();
    if (!db) return -1;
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
      db.close();
      return -1;
    }
    this.db = db;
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
    return this.records.length;
  },

  // Stores bytes as the file name: 0 when the browser has it, 1 for a full quota, 2 otherwise.
  put(name, bytes) {
    const db = this.db;
    if (!db) return Promise.resolve(2);
    return new Promise(resolve => {
      let transaction;
      try {
        transaction = db.transaction(this.kObjects, 'readwrite');
        transaction.objectStore(this.kObjects)
            .put(
                {timestamp: new Date(), mode: this.kRegularFile | 0o644, contents: bytes.slice()},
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
