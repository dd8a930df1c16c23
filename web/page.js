// The page around the game: capability checks, the saves (a folder in memory copied to IndexedDB), sound
// after the first gesture, visibility as background and foreground, touch without scroll or zoom, F11,
// the service worker, and on a ?drive page the driver's hoopstreakDrive(line).
'use strict';
(function () {
  const params = new URLSearchParams(location.search);
  const driving = params.has('drive');
  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');
  const messageBox = document.getElementById('message');
  let messageTimer = 0;

  // --- the page's own title --------------------------------------------------------------------------

  // SDL gives the page the title of the window the game opens, which is empty: the tab, the history and
  // screen readers would lose the page's name. The page keeps the one in its head.
  const pageTitle = document.title;
  Object.defineProperty(document, 'title', {configurable: true, get: () => pageTitle, set: () => {}});

  // A note never stands in the way: the next touch or click puts it away.
  window.addEventListener('pointerdown', () => {
    if (!messageBox.classList.contains('fatal') && !messageBox.classList.contains('sticky')) {
      messageBox.classList.remove('shown');
    }
  }, {capture: true, passive: true});

  // --- where a note goes: never over the game's buttons ----------------------------------------------

  // The game letterboxes its 640 x 1136 screen in the viewport. A note goes in a border wide enough for
  // it (beside a landscape screen); else at the bottom, below the result's lowest buttons, where it fits
  // there; else over the band that holds no button on any screen, between the start or retry button and
  // the top row.
  const kDesign = {w: 640, h: 1136};
  const kClearBelow = 200;      // design units from the bottom: under the result's TITLE and GOALS
  const kFreeBandCentre = 760;  // design units from the bottom
  const kMinSideBorder = 160;   // CSS pixels for a readable column
  function placeNote(box = messageBox) {
    const st = box.style;
    for (const k of ['left', 'top', 'bottom', 'transform', 'maxWidth']) st[k] = '';
    if (box.classList.contains('fatal') || !box.classList.contains('shown')) return;
    const w = document.documentElement.clientWidth, h = document.documentElement.clientHeight;
    const s = Math.min(w / kDesign.w, h / kDesign.h);
    const side = (w - kDesign.w * s) / 2, below = (h - kDesign.h * s) / 2;
    if (side >= kMinSideBorder) {
      Object.assign(st, {left: '8px', bottom: '8px', transform: 'none', maxWidth: (side - 16) + 'px'});
      return;
    }
    const height = box.offsetHeight;
    if (below + kClearBelow * s >= height + 8) {
      st.bottom = (below >= height + 8 ? (below - height) / 2 : 4) + 'px';
      return;
    }
    Object.assign(st, {bottom: 'auto', top: (below + (kDesign.h - kFreeBandCentre) * s) + 'px',
                       transform: 'translate(-50%, -50%)', maxWidth: Math.max(200, kDesign.w * s - 16) + 'px'});
  }
  window.addEventListener('resize', () => placeNote());

  function showMessage(text, seconds) {
    messageBox.textContent = text;
    messageBox.classList.add('shown');
    placeNote();
    clearTimeout(messageTimer);
    if (seconds) messageTimer = setTimeout(() => messageBox.classList.remove('shown'), seconds * 1000);
  }
  function fatal(text) {
    // A game that failed once would fail again at every frame: stop them.
    if (window.Module && Module.pauseMainLoop) {
      try {
        Module.pauseMainLoop();
      } catch (e) {
        // not running yet
      }
    }
    canvas.style.display = 'none';
    // Nothing is loading any more: the bar would say otherwise.
    if (loading) loading.className = '';
    messageBox.classList.add('fatal');
    showMessage(text, 0);
    console.log('hoopstreak: ' + text);
  }
  // The game's own log lines, as the desktop writes them to standard error.
  function gameLog(text) {
    console.log(text);
  }

  function hasWasm() {
    try {
      return typeof WebAssembly === 'object' &&
             WebAssembly.validate(new Uint8Array([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]));
    } catch (e) {
      return false;
    }
  }
  if (!hasWasm()) {
    fatal('Hoop Streak needs WebAssembly, which this browser does not offer. ' +
          'A current Chrome, Firefox, Safari or Edge runs it.');
    return;
  }

  // --- the canvas's pixels ----------------------------------------------------------------------------

  // The canvas has at most two pixels a CSS pixel. Measured on a phone-sized page (390 x 844 at ratio 3,
  // software WebGL): at the device's 3, a quarter of the frames of play came late, all waiting on the GPU
  // (1170 x 2532 pixels drawn each frame); at 2 (780 x 1688), none. The pictures stay at the set the
  // screen takes (2x here), a little finer than the canvas.
  const kMaxPixelRatio = 2;
  function pixelRatio() {
    return Math.min(kMaxPixelRatio, window.devicePixelRatio || 1);
  }
  // SDL sizes the canvas by the ratio the game's code asks the page for: the same capped one. The import
  // is found by its function's name (the build shortens the imports' own names).
  function capPixelRatio(imports) {
    for (const module of Object.values(imports))
      for (const [name, f] of Object.entries(module))
        if (typeof f === 'function' && f.name === '_emscripten_get_device_pixel_ratio') {
          module[name] = pixelRatio;
          return;
        }
    gameLog('web: the game asks no pixel ratio of the page; its canvas takes the device\'s');
  }

  // The game's own WebGL context, made by the page: it is the check that the browser has WebGL, and its
  // cost (a context is slow to make, most of all the first) falls while the .wasm is still on the way,
  // not after it. The attributes are those the game's SDL asks for; the game takes this context as its
  // own. The driver draws offscreen in software; only the playing page needs WebGL.
  const context = {tried: driving, gl: null};
  function makeContext() {
    if (context.tried) return context.gl;
    context.tried = true;
    try {
      // At the size the game will give it, so its buffers are made once, now.
      [canvas.width, canvas.height] = canvasPixels();
      context.gl = canvas.getContext('webgl', {alpha: false, depth: true, stencil: false, antialias: false});
      // The extensions the game's GL layer turns on as main starts (all but the debugging ones): turning
      // each on costs the first time only, and here it falls before the game's code is in.
      for (const ext of (context.gl && context.gl.getSupportedExtensions()) || [])
        if (!ext.includes('lose_context') && !ext.includes('debug')) context.gl.getExtension(ext);
    } catch (e) {
      context.gl = null;
    }
    if (!context.gl) {
      fatal('Hoop Streak needs WebGL, which this browser has turned off or does not offer. ' +
            'Turn on hardware acceleration, or try another browser.');
    }
    return context.gl;
  }
  // After the loading screen's first frame, which making a context would hold back.
  if (!driving) requestAnimationFrame(() => setTimeout(() => {
    makeContext();
    makeAudioContext();
  }, 0));
  // The sound's context too: the first one a page makes takes a slow phone some 50 ms, better spent while
  // the .wasm is on its way than in a frame of the title. SDL takes the one it finds. It stays silent
  // until a gesture resumes it (gesture() below).
  function makeAudioContext() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context || !window.Module) return;
    try {
      Module.SDL2 = Module.SDL2 || {};
      if (!Module.SDL2.audioContext) Module.SDL2.audioContext = new Context();
    } catch (e) {
      gameLog('web: no sound context yet (' + e.message + ')');
    }
  }
  // Before main: the context (made now if the frame above has not come yet); without one the game stays
  // stopped behind the message.
  function takeContext() {
    if (driving) return;
    if (makeContext()) Module.preinitializedWebGLContext = context.gl;
    else Module.addRunDependency('hoopstreak-no-webgl');
  }

  // --- saves: the store's file in memory, copied to IndexedDB ------------------------------------------

  // The game's store lives in the in-memory file system under /save; after every commit the page copies
  // what changed there to IndexedDB. The database is laid out as emscripten's IDBFS lays it out (named
  // after the folder, at its version, one store of entries by path with a timestamp index), so what
  // earlier builds kept still loads.
  const kDb = {name: '/save', version: 21, store: 'FILE_DATA'};
  const kSaveDir = '/save';
  const kCopyTimeoutMs = 10000;  // a copy that has not called back by then is taken as failed
  const kRetryMs = 2000;         // while copies fail
  const kBlockedWaitMs = 10000;  // how long the start waits for another tab to let the database go
  const kLoadTimeoutMs = 30000;  // and for a database that never answers at all

  const saves = {usable: true, syncing: false, again: false, warned: false, noted: false, synced: 0,
                 failing: false, full: false, retry: 0, blocked: false, whenBlocked: null, gaveUp: false,
                 db: null, opening: null};
  const kStoredNoteKey = 'hoopstreak-stored-note';
  const kNotKeptText = 'This browser is not keeping data for this page (a private window, or storage is full ' +
                       'or blocked). You can play, but progress will not be kept.';
  const kBlockedText = 'Hoop Streak is waiting for another tab of this game to close before it can load ' +
                       'your progress.';

  const noteShows = (text) => messageBox.classList.contains('shown') && messageBox.textContent === text;
  function hideNote(text) {
    if (!noteShows(text)) return;
    messageBox.classList.remove('shown', 'sticky');
    clearTimeout(messageTimer);
  }

  function storageTrouble(why) {
    gameLog('web: saves cannot reach IndexedDB (' + why + ')');
    if (saves.warned) return;
    saves.warned = true;
    showMessage(kNotKeptText, 8);
  }

  // A store that was saving and now cannot: said until a copy lands again, and then taken back.
  function copyFailed(why) {
    if (!saves.failing) gameLog('web: saves cannot reach IndexedDB (' + why + '); trying again every ' +
                                kRetryMs / 1000 + ' s and at the next commit');
    saves.failing = true;
    saves.warned = true;
    if (!noteShows(kNotKeptText) && !messageBox.classList.contains('fatal') &&
        !messageBox.classList.contains('sticky')) {
      showMessage(kNotKeptText, 0);
      messageBox.classList.add('sticky');
    }
  }
  function copyWorks() {
    if (!saves.failing) return;
    saves.failing = false;
    gameLog('web: saves reach IndexedDB again; all of the progress is written');
    hideNote(kNotKeptText);
  }

  // The flow state of the result screen: the first run's record has just been stored.
  const kResultState = 'state 25\n';

  function progressStored() {
    // Safari may clear a site's data after days without a visit unless the page is installed. Said once,
    // on the first result, where it covers no button and the player has something to lose.
    if (saves.noted || driving || !window.hoopstreakReady) return;
    if (!window.hoopstreakQuery('state').startsWith(kResultState)) return;
    saves.noted = true;
    const installed = matchMedia('(display-mode: standalone), (display-mode: fullscreen)').matches ||
                      navigator.standalone === true;
    try {
      if (installed || localStorage.getItem(kStoredNoteKey) === '1') return;
      localStorage.setItem(kStoredNoteKey, '1');
    } catch (e) {
      return;  // no local storage either: say nothing rather than say it every time
    }
    showMessage('Progress is kept in this browser. Some browsers (Safari) clear it after weeks without a ' +
                'visit: add Hoop Streak to your home screen to keep it.', 7);
  }

  // --- the database connection -----------------------------------------------------------------------

  const errorText = (e) =>
    (e && (e.name && e.message ? e.name + ': ' + e.message : e.message || e.name)) || String(e);

  function forgetDb(db) {
    if (saves.db !== db) return;
    saves.db = null;
    try {
      db.close();
    } catch (e) {
      // already closed
    }
  }

  // One connection, kept; one open at a time. An open held up by another connection (an older build in
  // another tab that keeps the database at its version) says so and goes on once that one closes.
  function openDb() {
    if (saves.db) return Promise.resolve(saves.db);
    if (saves.opening) return saves.opening;
    saves.opening = new Promise((resolve, reject) => {
      const req = indexedDB.open(kDb.name, kDb.version);
      req.onupgradeneeded = () => {
        // The game started without the saves: it leaves the database as the other tab had it.
        if (saves.gaveUp) {
          req.transaction.abort();
          return;
        }
        const store = req.result.objectStoreNames.contains(kDb.store)
                        ? req.transaction.objectStore(kDb.store)
                        : req.result.createObjectStore(kDb.store);
        if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', {unique: false});
      };
      req.onblocked = () => {
        if (saves.blocked) return;
        saves.blocked = true;
        gameLog('web: another tab of this game holds the saves\' database open at another version; ' +
                'waiting for it to close');
        showMessage(kBlockedText, 0);
        messageBox.classList.add('sticky');
        if (saves.whenBlocked) saves.whenBlocked();
      };
      req.onsuccess = () => {
        const db = req.result;
        if (saves.blocked) {
          saves.blocked = false;
          gameLog('web: the other tab let the saves\' database go');
          hideNote(kBlockedText);
        }
        // A newer build in another tab asks for the database: let it go rather than hold that tab up.
        db.onversionchange = () => {
          gameLog('web: another tab asks for the saves\' database at a new version; this one lets it go');
          forgetDb(db);
        };
        // The browser closed it under the page (the site's data cleared): written again in full.
        db.onclose = () => {
          if (saves.db !== db) return;
          saves.db = null;
          gameLog('web: the browser closed the saves\' database (its data may have been cleared); ' +
                  'writing everything again');
          saves.full = true;
          syncSaves();
        };
        saves.db = db;
        resolve(db);
      };
      req.onerror = (e) => {
        e.preventDefault();
        saves.blocked = false;
        reject(req.error || new Error('the database would not open'));
      };
    }).finally(() => {
      saves.opening = null;
    });
    return saves.opening;
  }

  // --- copies between the folder and the database ----------------------------------------------------

  function localEntries() {
    const out = new Map();
    const walk = (dir) => {
      for (const name of FS.readdir(dir)) {
        if (name === '.' || name === '..') continue;
        const path = dir + '/' + name;
        const stat = FS.stat(path);
        if (!FS.isDir(stat.mode) && !FS.isFile(stat.mode)) continue;
        out.set(path, stat);
        if (FS.isDir(stat.mode)) walk(path);
      }
    };
    walk(kSaveDir);
    return out;
  }

  // What the folder holds that the database does not (every file when `full`), in one transaction: it
  // lands whole or not at all. The database's own index says what it holds, so a cleared one gets all.
  function copyToDb(db, full, attempt) {
    return new Promise((resolve, reject) => {
      const tx = db.transaction(kDb.store, 'readwrite');  // throws once the connection is closing
      attempt.tx = tx;
      tx.oncomplete = () => resolve();
      tx.onabort = () => reject(tx.error || new Error('the copy was aborted'));
      const store = tx.objectStore(kDb.store);
      const held = new Map();
      store.index('timestamp').openKeyCursor().onsuccess = (e) => {
        const cursor = e.target.result;
        if (cursor) {
          held.set(cursor.primaryKey, cursor.key instanceof Date ? cursor.key.getTime() : NaN);
          cursor.continue();
          return;
        }
        try {
          const local = localEntries();
          for (const [path, stat] of local) {
            if (!full && held.get(path) === stat.mtime.getTime()) continue;
            const entry = {timestamp: stat.mtime, mode: stat.mode};
            if (FS.isFile(stat.mode)) entry.contents = FS.readFile(path);
            store.put(entry, path);
          }
          for (const path of held.keys())
            if (!local.has(path)) store.delete(path);
        } catch (err) {
          reject(err);
          tx.abort();
        }
      };
    });
  }

  // A copy with a bound: one that never calls back is given up, its transaction and connection dropped.
  function copySaves(full) {
    const attempt = {tx: null};
    let timer = 0;
    const late = new Promise((_, reject) => {
      timer = setTimeout(() => {
        try {
          if (attempt.tx) attempt.tx.abort();
        } catch (e) {
          // finished meanwhile
        }
        if (saves.db && attempt.tx) forgetDb(saves.db);
        reject(new Error('no answer in ' + kCopyTimeoutMs / 1000 + ' s'));
      }, kCopyTimeoutMs);
    });
    const copy = openDb().then((db) => copyToDb(db, full, attempt));
    copy.catch(() => {});  // a copy that fails after its bound has been reported already
    return Promise.race([copy, late]).finally(() => clearTimeout(timer));
  }

  // The database's entries, read as the page starts (the folder they go to comes with the game's code).
  function readDb(db) {
    return new Promise((resolve, reject) => {
      const tx = db.transaction(kDb.store, 'readonly');
      const store = tx.objectStore(kDb.store);
      // Two requests, not one round trip per entry: both come in key order.
      const keys = store.getAllKeys();
      const values = store.getAll();
      tx.onabort = () => reject(tx.error || new Error('reading was aborted'));
      tx.oncomplete = () => resolve(keys.result.map((key, i) => [key, values.result[i]]));
    });
  }

  // Those entries into the folder, before main: by path, so folders come before what they hold.
  function writeEntries(entries) {
    for (const [path, entry] of entries) {
      const under = typeof path === 'string' && path.startsWith(kSaveDir + '/');
      if (!under || !entry || typeof entry.mode !== 'number' || !(entry.timestamp instanceof Date)) {
        gameLog('web: skipping an unreadable saved entry ' + JSON.stringify(String(path)));
        continue;
      }
      if (FS.isDir(entry.mode)) {
        FS.mkdirTree(path, entry.mode);
      } else if (FS.isFile(entry.mode) && entry.contents instanceof Uint8Array) {
        FS.writeFile(path, entry.contents, {canOwn: true});
        FS.chmod(path, entry.mode);
      } else {
        gameLog('web: skipping an unreadable saved entry ' + JSON.stringify(path));
        continue;
      }
      FS.utime(path, entry.timestamp.getTime(), entry.timestamp.getTime());
    }
  }

  function syncSaves() {
    if (!saves.usable || !saves.owner) return;
    if (saves.syncing) {  // one in flight; the commits since then go in one more
      saves.again = true;
      return;
    }
    clearTimeout(saves.retry);
    saves.syncing = true;
    saves.again = false;
    const full = saves.full;
    copySaves(full).then(() => {
      saves.syncing = false;
      if (full) saves.full = false;
      ++saves.synced;
      copyWorks();
      progressStored();
      if (saves.again) syncSaves();
    }, (err) => {
      saves.syncing = false;
      // Whatever landed before, the next copy writes all of it: the database may have lost any of it.
      saves.full = true;
      copyFailed(errorText(err));
      saves.retry = setTimeout(syncSaves, kRetryMs);
    });
  }

  function lastSync() {  // the tab may be gone a moment later: start one more whatever is in flight
    if (saves.usable && saves.owner && typeof FS !== 'undefined') copySaves(saves.full).catch(() => {});
  }

  // The saves are read from the page's start, beside the .wasm's download: opening IndexedDB takes a
  // while, which the game's code need not wait for. Resolves to the entries, or to why there are none.
  function readSaves() {
    return new Promise((settle) => {
      let done = false;
      let blockedTimer = 0;
      const loaded = (result) => {
        if (done) return;
        done = true;
        saves.whenBlocked = null;
        clearTimeout(blockedTimer);
        clearTimeout(loadTimer);
        performance.mark('hoopstreak-saves-loaded');
        if (result.error) {
          saves.usable = false;  // play from memory; never overwrite what IndexedDB may still hold
          saves.gaveUp = true;
        }
        settle(result);
      };
      const loadTimer = setTimeout(() => loaded({error: new Error('no answer in ' + kLoadTimeoutMs / 1000 + ' s')}),
                                   kLoadTimeoutMs);
      // Held up by another tab: the note says so; if that tab never lets go, the game starts from memory.
      saves.whenBlocked = () => {
        saves.whenBlocked = null;
        blockedTimer = setTimeout(() => loaded({error: new Error('another tab kept the database for ' +
                                                                 kBlockedWaitMs / 1000 + ' s')}), kBlockedWaitMs);
      };
      try {
        if (typeof indexedDB === 'undefined' || !indexedDB) throw new Error('no IndexedDB');
        openDb().then((db) => {
          if (!done) return readDb(db);
          forgetDb(db);  // opened after the game started without it: this tab neither reads nor writes it
        }).then((entries) => loaded({entries}), (error) => {
          if (done) {
            gameLog('web: the other tab let the saves\' database go; this tab plays on from memory (reloading ' +
                    'the page loads the progress)');
          }
          loaded({error});
        });
      } catch (error) {
        loaded({error});
      }
    });
  }

  // Before main: the folder, and what was read into it; main waits for the reading.
  function mountSaves() {
    FS.mkdir(kSaveDir);
    Module.addRunDependency('hoopstreak-saves');
    savesRead.then(({entries, error}) => {
      if (!error) {
        try {
          writeEntries(entries);
        } catch (err) {
          error = err;
          saves.usable = false;
          saves.gaveUp = true;
        }
      }
      if (error) {
        hideNote(kBlockedText);
        storageTrouble('loading: ' + errorText(error));
      }
      Module.removeRunDependency('hoopstreak-saves');
    });
  }

  // How the saves stand, for tests and curious players; and a copy now, for tests.
  window.hoopstreakStorage = () => ({usable: saves.usable, owner: saves.owner, syncing: saves.syncing,
                                     synced: saves.synced, failing: saves.failing, blocked: saves.blocked});
  window.hoopstreakSaveNow = () => copySaves(true);

  // --- one tab owns the saves --------------------------------------------------------------------------

  // Two tabs would each copy their own store to IndexedDB, and the last to copy would win. The tab that
  // holds the lock writes; another plays without keeping progress and offers to take over, which the
  // first one then says. Without the Web Locks API every tab writes, as browsers before it did.
  saves.owner = true;
  const kLockName = 'hoopstreak-saves';
  const kTakeOverKey = 'hoopstreak-take-over';
  const lockChannel = typeof BroadcastChannel === 'function' ? new BroadcastChannel(kLockName) : null;
  const elsewhere = document.getElementById('elsewhere');

  function holdLock(options) {
    return new Promise((granted) => {
      navigator.locks.request(kLockName, options, (lock) => {
        granted(!!lock);
        return lock ? new Promise(() => {}) : undefined;  // held for the page's life
      }).catch((e) => {
        if (e && e.name === 'AbortError') lostSaves();
      });
    });
  }

  function lostSaves() {
    if (!saves.owner) return;
    saves.owner = false;
    gameLog('web: another tab took over the saves; this one no longer writes them');
    showMessage('Hoop Streak is now playing in another tab, which keeps the progress. Progress made here ' +
                'from now on is not kept.', 0);
    messageBox.classList.add('sticky');
    const told = () => {
      if (saves.syncing) return setTimeout(told, 20);  // the copy in flight lands first
      if (lockChannel) lockChannel.postMessage('released');
    };
    told();
  }

  function takeOver() {
    elsewhere.hidden = true;
    // Taking the lock tells the other tab to stop; once its last copy has landed this page starts again
    // from what IndexedDB holds, and takes the lock for good.
    holdLock({steal: true}).then(() => {
      let reloaded = false;
      const reload = () => {
        if (reloaded) return;
        reloaded = true;
        try {
          sessionStorage.setItem(kTakeOverKey, '1');
        } catch (e) {
          // the next start asks for the lock without taking it; the other tab has let go by then
        }
        location.reload();
      };
      if (lockChannel) lockChannel.onmessage = (m) => m.data === 'released' && reload();
      setTimeout(reload, 2000);
    });
  }

  // Asked for as the page starts; resolves once this tab knows whether it owns the saves.
  function claimLock() {
    if (!navigator.locks) return null;
    let steal = false;
    try {
      steal = sessionStorage.getItem(kTakeOverKey) === '1';
      sessionStorage.removeItem(kTakeOverKey);
    } catch (e) {
      // no session storage: ask without taking
    }
    return holdLock(steal ? {steal: true} : {ifAvailable: true}).then((owner) => {
      if (!owner) {
        saves.owner = false;
        gameLog('web: the game is open in another tab, which keeps the saves');
        elsewhere.hidden = false;
      }
    });
  }
  // Before main, which waits for the answer.
  function claimSaves() {
    if (!lockClaimed) return;
    Module.addRunDependency('hoopstreak-lock');
    lockClaimed.then(() => Module.removeRunDependency('hoopstreak-lock'));
  }
  if (elsewhere) document.getElementById('take-over').addEventListener('click', takeOver);

  // --- the loading screen and the asset packages ----------------------------------------------------

  // The build's files and packages (pack.mjs puts them in front of this script).
  const build = window.hoopstreakBuild;
  const loadingBar = document.getElementById('loading-bar');
  // fetched: packages asked for; written: those whose files are in; started: main has told the game what
  // to expect, so arrivals are told too.
  const assets = {set: 0, fetched: new Set(), written: new Set(), started: false, progress: {got: 0, total: 1}};
  window.hoopstreakAssets = () => ({set: assets.set, written: [...assets.written], progress: assets.progress});

  // The bar counts the bytes of what the screen waits for.
  function showProgress() {
    if (loadingBar) loadingBar.style.width = Math.min(100, 100 * assets.progress.got / assets.progress.total) + '%';
  }
  function countBytes(n) {
    assets.progress.got += n;
    showProgress();
  }
  // Until the logo's first frame the loading screen covers the page; later it is a bar over a screen that
  // waits for its package.
  function setLoading(mode) {
    if (loading) loading.className = mode;
  }

  // A response's body, counting its bytes as they come.
  function counted(response) {
    if (!response.ok) throw new Error(response.url + ': ' + response.status);
    const reader = response.body.getReader();
    return new Response(new ReadableStream({
      async pull(controller) {
        const {done, value} = await reader.read();
        if (done) {
          controller.close();
        } else {
          countBytes(value.length);
          controller.enqueue(value);
        }
      },
    }), {headers: response.headers});
  }

  function canvasPixels() {
    const r = canvas.getBoundingClientRect();
    const dpr = pixelRatio();
    return [Math.round(r.width * dpr), Math.round(r.height * dpr)];
  }
  const setOrFirst = (set) => (build.sets[set] ? set : Number(Object.keys(build.sets)[0]));

  // The set the engine will pick for this canvas: once the game's code runs it is asked, so page and
  // engine never disagree.
  function screenSet() {
    return setOrFirst(Module._hoopstreak_asset_set(...canvasPixels()));
  }

  // Before the game's code is in, the same rule worked out here (the texture cache's: the least dense set
  // that is enlarged at most 4 %, in the engine's single precision), so the logo's package can come beside
  // the .wasm instead of a round trip after it. The browser test holds it to the engine's answer.
  const kMaxUpscale = Math.fround(1.04);
  function setFor(widthPixels, heightPixels) {
    const f = Math.fround;
    const scale = Math.min(f(widthPixels / kDesign.w), f(heightPixels / kDesign.h));
    const sets = [1, 2, 3];
    return setOrFirst(sets.find((s) => f(s * kMaxUpscale) >= scale) || sets[sets.length - 1]);
  }
  window.hoopstreakSetFor = setFor;

  function writePackage(pkg, bytes) {
    let at = 0;
    for (const [path, size] of pkg.files) {
      FS.writeFile('/assets/' + path, bytes.subarray(at, at + size));
      at += size;
    }
  }

  const download = async (url) => new Uint8Array(await counted(await fetch(url)).arrayBuffer());
  // Packages asked for before the game's file system exists: their bytes, by address.
  const early = new Map();

  // Fetches a package once (its files written into /assets); tells the game when it is in.
  async function fetchPackage(pkg) {
    if (assets.fetched.has(pkg.url)) return;
    assets.fetched.add(pkg.url);
    for (let attempt = 1; ; ++attempt) {
      try {
        const ahead = early.get(pkg.url);
        early.delete(pkg.url);
        writePackage(pkg, await (ahead || download(pkg.url)));
        break;
      } catch (e) {
        // A dropped connection on a phone: try again, a little later each time, rather than play without.
        gameLog('web: fetching ' + pkg.url + ' failed (' + e.message + '); trying again');
        if (attempt === 3) showMessage('The game is waiting for its pictures. Check the connection.', 6);
        await new Promise((r) => setTimeout(r, Math.min(8000, 500 * attempt)));
      }
    }
    assets.written.add(pkg.url);
    if (assets.started) Module.ccall('hoopstreak_assets_arrived', null, ['string'], [pkg.group]);
  }

  function packagesOf(set, group) {
    return build.sets[set].filter((p) => p.group === group);
  }
  function expectGroups(set) {
    for (const p of build.sets[set])
      if (!assets.written.has(p.url)) Module.ccall('hoopstreak_assets_expect', null, ['string'], [p.group]);
  }

  // Before main: the folders (so the engine sees every density there is) and the logo's package (for the
  // driver every package, so it sees the files the native driver sees); the title's right after, while
  // the logo shows (the title waits for it).
  function prepareAssets() {
    for (const dir of ['', ...build.dirs]) FS.mkdirTree('/assets/' + dir);
    assets.set = screenSet();
    if (!driving && assets.set !== earlySet)
      gameLog('web: the page guessed the ' + earlySet + 'x pictures, the game takes ' + assets.set + 'x');
    const first = driving ? Object.values(build.sets).flat() : packagesOf(assets.set, 'logo');
    const title = driving ? [] : packagesOf(assets.set, 'title');
    // Those asked for early are in the total already.
    assets.progress.total += [...first, ...title].filter((p) => !early.has(p.url)).reduce((n, p) => n + p.bytes, 0);
    showProgress();
    Module.addRunDependency('hoopstreak-assets');
    Promise.all(first.map(fetchPackage)).then(() => Module.removeRunDependency('hoopstreak-assets'));
    title.forEach(fetchPackage);
  }

  // The rest of the set while the player is on the title: what a run, the result and the goals show,
  // then the zoom copies. A screen change of set (a turned phone) fetches the new set the same way.
  async function fetchRest(set) {
    for (const group of ['logo', 'title', 'music', 'play', 'zoom']) {
      const pkgs = packagesOf(set, group).filter((p) => !assets.fetched.has(p.url));
      assets.progress = {got: 0, total: pkgs.reduce((n, p) => n + p.bytes, 0) || 1};
      showProgress();
      await Promise.all(pkgs.map(fetchPackage));
    }
    if (set === assets.set) registerWorker();
  }

  // Watches the game from the page's frames: the loading screen gives way at the logo's first frame, the
  // rest is fetched once the title shows, and a screen that waits for a package shows the bar.
  function watchGame() {
    if (failed) return;  // the message says what happened; nothing loads any more
    const state = Number((window.hoopstreakQuery('state').match(/^state (\d+)/) || [])[1]);
    if (loading && loading.className === 'boot' && state >= kLogoStart) setLoading('');
    if (!assets.rest && state >= kTitleStart) {
      assets.rest = true;
      expectGroups(assets.set);
      fetchRest(assets.set);
    }
    const used = Module._hoopstreak_texture_set();
    if (assets.rest && used !== assets.set && build.sets[used]) {
      gameLog('web: the screen now takes the ' + used + 'x pictures');
      assets.set = used;
      expectGroups(used);
      fetchRest(used);
    }
    setLoading(loading.className === 'boot' ? 'boot' : Module._hoopstreak_assets_waiting() ? 'waiting' : '');
    // Everything in: nothing to watch until the screen changes size (it may take another set then).
    const allIn = build.sets[assets.set].every((p) => assets.written.has(p.url));
    assets.watching = !(assets.rest && loading.className === '' && allIn);
    if (assets.watching) requestAnimationFrame(watchGame);
  }
  window.addEventListener('resize', () => {
    if (assets.watching || !window.hoopstreakReady || driving) return;
    assets.watching = true;
    requestAnimationFrame(watchGame);
  });
  // The logo's and the title's first live states.
  const kLogoStart = 2;
  const kTitleStart = 12;

  // --- pictures decoded off the main thread ---------------------------------------------------------

  // The page has no threads of its own for the game: the pictures a screen to come shows are decoded by the
  // browser in a worker, trimmed of their border of one colour there as the engine trims, and their rows
  // handed to the game a band at a time, so no frame waits for a decode. The engine decodes a picture
  // itself when it is needed first, or when this is not to be had.
  const kDecoderSource = `
    const kTrimSaving = 0.2;
    // The part inside a border of one colour (a clear one, whatever colour its pixels carry), with one
    // pixel of the border kept around it; the whole picture when cutting would save little.
    function shownPart(px, w, h) {
      const whole = {x: 0, y: 0, w, h, border: 0};
      const clear = (p) => (p >>> 24) === 0;
      const corner = px[0], clearCorner = clear(corner);
      const same = (p) => p === corner || (clearCorner && clear(p));
      if (!same(px[w - 1]) || !same(px[(h - 1) * w]) || !same(px[h * w - 1])) return whole;
      const rowIsBorder = (y) => {
        for (let x = 0, at = y * w; x < w; ++x) if (!same(px[at + x])) return false;
        return true;
      };
      let y0 = 0;
      while (y0 < h && rowIsBorder(y0)) ++y0;
      if (y0 === h) return whole;
      let y1 = h - 1;
      while (rowIsBorder(y1)) --y1;
      let x0 = w, x1 = -1;
      for (let y = y0; y <= y1; ++y) {
        const at = y * w;
        for (let x = 0; x < x0; ++x) if (!same(px[at + x])) { x0 = x; break; }
        for (let x = w - 1; x > x1; --x) if (!same(px[at + x])) { x1 = x; break; }
      }
      x0 = Math.max(0, x0 - 1); y0 = Math.max(0, y0 - 1);
      x1 = Math.min(w - 1, x1 + 1); y1 = Math.min(h - 1, y1 + 1);
      const part = {x: x0, y: y0, w: x1 - x0 + 1, h: y1 - y0 + 1, border: clearCorner ? 0 : corner};
      return part.w * part.h / (w * h) > 1 - kTrimSaving ? whole : part;
    }
    // A PNG without an alpha channel or a transparency chunk, or a JPEG, is opaque as the engine reads it.
    function opaqueFile(b) {
      if (b[0] !== 0x89) return true;
      const type = b[25];
      if (type !== 0 && type !== 2) return false;
      for (let i = 8; i + 8 <= b.length;) {
        const length = ((b[i] << 24) | (b[i + 1] << 16) | (b[i + 2] << 8) | b[i + 3]) >>> 0;
        const name = String.fromCharCode(b[i + 4], b[i + 5], b[i + 6], b[i + 7]);
        if (name === 'tRNS') return false;
        if (name === 'IDAT') return true;
        i += 12 + length;
      }
      return true;
    }
    const kBandBytes = 256 << 10;
    onmessage = async (e) => {
      const {path, bytes} = e.data;
      try {
        const type = bytes[0] === 0x89 ? 'image/png' : 'image/jpeg';
        const bitmap = await createImageBitmap(new Blob([bytes], {type}),
                                               {premultiplyAlpha: 'none', colorSpaceConversion: 'none'});
        const w = bitmap.width, h = bitmap.height;
        const ctx = new OffscreenCanvas(w, h).getContext('2d', {willReadFrequently: true});
        ctx.drawImage(bitmap, 0, 0);
        bitmap.close();
        const rgba = ctx.getImageData(0, 0, w, h).data;
        const part = shownPart(new Uint32Array(rgba.buffer), w, h);
        postMessage({path, begin: true, w, h, part, opaque: opaqueFile(bytes)});
        const rows = Math.max(1, Math.floor(kBandBytes / (part.w * 4)));
        for (let y = 0; y < part.h; y += rows) {
          const n = Math.min(rows, part.h - y);
          const band = new Uint8Array(part.w * 4 * n);
          for (let r = 0; r < n; ++r) {
            const from = ((part.y + y + r) * w + part.x) * 4;
            band.set(rgba.subarray(from, from + part.w * 4), r * part.w * 4);
          }
          postMessage({path, y, band}, [band.buffer]);
        }
        postMessage({path, end: true});
      } catch (err) {
        postMessage({path, failed: String(err && err.message || err)});
      }
    };`;
  // What the decodes hand the game is copied in when the page's main thread is idle, a piece at a time
  // (a band of rows, a stretch of samples), in the order it came: not between two frames that are due.
  const idleWork = [];
  let idleAsked = false;
  const whenIdle = (task) => {
    idleWork.push(task);
    askForIdle();
  };
  function askForIdle() {
    if (idleAsked || !idleWork.length) return;
    idleAsked = true;
    if (window.requestIdleCallback) requestIdleCallback(runIdle, {timeout: 1000});
    else setTimeout(() => runIdle({timeRemaining: () => 4}), 20);
  }
  function runIdle(deadline) {
    idleAsked = false;
    // One piece at least, so a page that is never idle still gets there.
    while (idleWork.length) {
      idleWork.shift()();
      if (deadline.timeRemaining() <= 3) break;
    }
    askForIdle();
  }
  let decoder = null;
  const decodes = new Map();  // path: where its rows go in the game's memory (0: not wanted)
  const widths = new Map();   // path: the part's width in pixels
  function startDecoder() {
    if (typeof Worker === 'undefined' || typeof OffscreenCanvas === 'undefined' ||
        typeof createImageBitmap === 'undefined')
      return null;
    try {
      const url = URL.createObjectURL(new Blob([kDecoderSource], {type: 'text/javascript'}));
      const worker = new Worker(url);
      worker.onmessage = (e) => whenIdle(() => tookRows(e.data));
      worker.onerror = (e) => {
        gameLog('web: the picture decoder stopped (' + (e.message || 'an error') + '); the game decodes them');
        e.preventDefault();
        decoder = false;
        for (const path of decodes.keys()) Module.ccall('hoopstreak_image_end', null, ['string', 'number'], [path, 0]);
        decodes.clear();
      };
      return worker;
    } catch (e) {
      gameLog('web: no picture decoder (' + e.message + '); the game decodes them');
      return null;
    }
  }
  function tookRows(m) {
    if (failed || !decodes.has(m.path)) return;
    if (m.begin) {
      const p = m.part;
      decodes.set(m.path, Module.ccall('hoopstreak_image_begin', 'number',
                                       ['string', 'number', 'number', 'number', 'number', 'number', 'number', 'number', 'number'],
                                       [m.path, m.w, m.h, p.x, p.y, p.w, p.h, p.border >>> 0, m.opaque ? 1 : 0]));
      widths.set(m.path, p.w);
    } else if (m.band) {
      const at = decodes.get(m.path);
      if (at) Module.hoopstreakPutRows(at + m.y * widths.get(m.path) * 4, m.band);
    } else {
      if (m.failed) gameLog('web: the browser could not decode ' + m.path + ' (' + m.failed + '); the game does');
      Module.ccall('hoopstreak_image_end', null, ['string', 'number'], [m.path, m.end && decodes.get(m.path) ? 1 : 0]);
      decodes.delete(m.path);
      widths.delete(m.path);
    }
  }
  // The engine's offer (a file in the game's file system); false leaves the decode to the engine.
  function decodeImage(path) {
    if (decoder === null) decoder = startDecoder() || false;
    if (!decoder || decodes.has(path)) return false;
    let bytes;
    try {
      bytes = FS.readFile(path);
    } catch (e) {
      return false;  // not here yet: the engine decodes it when it is
    }
    decodes.set(path, 0);
    decoder.postMessage({path, bytes}, [bytes.buffer]);
    return true;
  }

  // The sound effects likewise: the browser decodes them off the main thread, at the mixer's rate, and the
  // game takes their samples as they are (float stereo at 44.1 kHz).
  const kMixerRate = 44100;
  let soundDecoder = null;  // one context decodes them all
  function decodeSound(path) {
    if (typeof OfflineAudioContext === 'undefined') return false;
    let bytes;
    try {
      bytes = FS.readFile(path);
    } catch (e) {
      return false;
    }
    try {
      soundDecoder = soundDecoder || new OfflineAudioContext(2, 1, kMixerRate);
    } catch (e) {
      return false;
    }
    const end = (ok) => Module.ccall('hoopstreak_sound_end', null, ['string', 'number'], [path, ok]);
    soundDecoder.decodeAudioData(bytes.buffer).then((sound) => whenIdle(() => {
      if (failed) return;
      const frames = sound.length;
      const at = Module.ccall('hoopstreak_sound_begin', 'number', ['string', 'number'], [path, frames]);
      if (!at) return end(0);
      const left = sound.getChannelData(0);
      const right = sound.numberOfChannels > 1 ? sound.getChannelData(1) : left;
      // Interleaved a stretch at a time (a second of sound is 88,200 samples).
      const kStretch = 32768;
      for (let from = 0; from < frames; from += kStretch)
        whenIdle(() => {
          if (failed) return;
          const n = Math.min(kStretch, frames - from);
          const stereo = new Float32Array(n * 2);
          for (let i = 0; i < n; ++i) {
            stereo[2 * i] = left[from + i];
            stereo[2 * i + 1] = right[from + i];
          }
          Module.hoopstreakPutRows(at + from * 8, new Uint8Array(stereo.buffer));
        });
      whenIdle(() => failed || end(1));
    }), (e) => {
      gameLog('web: the browser could not decode ' + path + ' (' + describe(e) + '); the game does');
      if (!failed) end(0);
    });
    return true;
  }

  // --- the module ------------------------------------------------------------------------------------

  const args = [];
  if (driving) args.push('--drive');
  const seed = params.get('seed');
  if (seed !== null) args.push('--seed', seed);

  const Module = {
    arguments: args,
    canvas: canvas,
    preRun: [takeContext, claimSaves, mountSaves, prepareAssets],
    // The build's files carry their content's hash in their names.
    locateFile: (path) => (path.endsWith('.wasm') ? build.wasm : path),
    // The .wasm compiled as it streams in, its bytes counted for the loading screen.
    instantiateWasm(imports, receive) {
      capPixelRatio(imports);
      WebAssembly.instantiateStreaming(wasmResponse.then(counted), imports)
        .then((r) => receive(r.instance))
        .catch((e) => fatal('The game could not be loaded (' + e.message + '). Check the connection and reload the page.'));
      return {};
    },
    hoopstreakExpectAssets() {
      assets.started = true;
      if (!driving) expectGroups(assets.set);
    },
    print: gameLog,
    printErr: gameLog,
    hoopstreakStoreCommitted: syncSaves,
    hoopstreakSubmitted: (boardId) => boardSubmitted(boardId),
    hoopstreakStoreSaving(saving, why) {  // the game's own store cannot write its file
      if (!saving) storageTrouble('the store: ' + why);
    },
    hoopstreakStarted() {
      performance.mark('hoopstreak-started');
      window.hoopstreakReady = true;
      window.dispatchEvent(new Event('hoopstreak-ready'));
      if (driving) {
        setLoading('');
      } else {
        if (Module._hoopstreak_texture_set() !== assets.set)
          console.error('hoopstreak: the page fetched the ' + assets.set + 'x pictures, the game uses ' +
                        Module._hoopstreak_texture_set() + 'x');
        assets.watching = true;
        requestAnimationFrame(watchGame);
      }
    },
    onAbort(what) {
      stopped(what);
    },
  };
  if (!driving) {
    Module.hoopstreakDecodeImage = decodeImage;
    Module.hoopstreakDecodeSound = decodeSound;
  }
  window.Module = Module;

  // --- the game's failures, and the entry points' lines ------------------------------------------------

  // A trap in the game (or any error it throws) leaves its memory in an unknown state: say so once,
  // stop the frames, and keep what IndexedDB already holds.
  let failed = false;
  function stopped(what) {
    if (failed) return;
    failed = true;
    saves.usable = false;
    fatal('Hoop Streak stopped: ' + what + '. Reloading the page starts it again; your progress is kept.');
  }
  const describe = (e) => (e && e.message) || String(e);
  window.addEventListener('error', (e) => stopped(describe(e.error || e)));
  // A promise the page did not wait for (a refused sound resume, say) is not the game failing; a trap is.
  window.addEventListener('unhandledrejection', (e) => {
    if (e.reason instanceof WebAssembly.RuntimeError) stopped(describe(e.reason));
    else gameLog('web: ' + describe(e.reason));
  });

  // The driver's lines are short; a long one would not fit the stack it is copied to and would trap.
  const kMaxLine = 65536;
  const answer = (name) => (line) => {
    if (failed) return 'error: the game has stopped\n';
    if (!window.hoopstreakReady) return 'error: the game has not started\n';
    const text = String(line);
    if (text.length > kMaxLine) {
      return 'error: the line has ' + text.length + ' characters; at most ' + kMaxLine + ' are read\n';
    }
    try {
      return Module.ccall(name, 'string', ['string'], [text]);
    } catch (e) {
      stopped(describe(e));
      return 'error: the game has stopped: ' + describe(e) + '\n';
    }
  };
  // Exactly the lines `hoopstreak --headless --drive` prints for the line, ending "ok" or "error: ...".
  if (driving) window.hoopstreakDrive = answer('hoopstreak_drive');
  // The same protocol's questions on the playing page (state, scene, node, save, audio, log).
  window.hoopstreakQuery = answer('hoopstreak_query');
  // Tests that aim: hold the playing page's frames, step them one at a time, let go.
  window.hoopstreakHold = (held) => {
    if (window.hoopstreakReady && !failed) Module._hoopstreak_hold(held ? 1 : 0);
  };
  window.hoopstreakStep = (frames = 1) => window.hoopstreakReady && !failed && Module._hoopstreak_step(frames) === 1;
  // The last finished run's record (docs/RECORDS.md): {serial, bytes}, serial counting the runs that
  // finished with one; null before the first.
  window.hoopstreakRecord = () => {
    if (!window.hoopstreakReady || failed) return null;
    const size = Module._hoopstreak_record_size();
    if (size <= 0) return null;
    const at = Module._hoopstreak_record_data();
    return {serial: Module._hoopstreak_record_serial(), bytes: Module.HEAPU8.slice(at, at + size)};
  };


  // --- the leaderboard ---------------------------------------------------------------------------------

  // The page is the game's host: a submitted result sends the finished run's record to the board
  // (docs/BOARD.md), which replays it and answers where the run stands. Records wait in IndexedDB until the
  // board has taken them: offline, or while it is busy, none is lost, and none counts twice (the board knows
  // a record it has by its bytes, so one sent again after a lost answer is answered the same).
  const kBoardDb = {name: 'hoopstreak-board', version: 1};
  const kMaxWaiting = 500;  // past this the oldest go: a record is at most a few tens of KB
  const kStandingSeconds = 6;
  const standingButton = document.getElementById('standing');
  const sheet = document.getElementById('board-sheet');
  const board = {base: boardBase(), db: null, opening: null, install: '', sending: false, serial: 0,
                 backoff: 0, timer: 0, latest: '', unsaved: [], window: 'day', pushed: false, shownAt: 0};

  // The board's address: ?board=URL, else the build's (window.hoopstreakBuild.board), else board/ beside
  // the page; "off" sends nothing.
  function boardBase() {
    const given = params.get('board') ?? (window.hoopstreakBuild && window.hoopstreakBuild.board) ?? 'board/';
    if (given === '' || given === 'off' || driving) return null;
    try {
      return new URL(given.endsWith('/') ? given : given + '/', location.href).href;
    } catch (e) {
      return null;
    }
  }
  const requestDone = (req) => new Promise((resolve, reject) => {
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
  const txDone = (tx) => new Promise((resolve, reject) => {
    tx.oncomplete = () => resolve();
    tx.onerror = () => reject(tx.error);
    tx.onabort = () => reject(tx.error || new Error('the transaction was aborted'));
  });
  function openBoardDb() {
    if (board.db) return Promise.resolve(board.db);
    if (board.opening) return board.opening;
    board.opening = new Promise((resolve, reject) => {
      const req = indexedDB.open(kBoardDb.name, kBoardDb.version);
      req.onupgradeneeded = () => {
        req.result.createObjectStore('meta');
        req.result.createObjectStore('outbox', {keyPath: 'id'});
      };
      req.onsuccess = () => {
        const db = req.result;
        db.onversionchange = () => {
          db.close();
          if (board.db === db) board.db = null;
        };
        db.onclose = () => {
          if (board.db === db) board.db = null;
        };
        board.db = db;
        resolve(db);
      };
      req.onerror = () => reject(req.error);
    });
    const opening = board.opening;
    opening.then(() => {}, () => {}).then(() => {
      if (board.opening === opening) board.opening = null;
    });
    return opening;
  }
  // Made once at random and kept with the saves: the board's one entry for this browser. Nothing else of
  // the player is sent.
  async function installId() {
    if (board.install) return board.install;
    const db = await openBoardDb();
    const tx = db.transaction('meta', 'readwrite');
    const meta = tx.objectStore('meta');
    let id = await requestDone(meta.get('install'));
    if (typeof id !== 'string' || !/^[0-9a-f]{32}$/.test(id)) {
      if (id !== undefined) gameLog('board: the kept install id was not one; a new one is made');
      id = Array.from(crypto.getRandomValues(new Uint8Array(16)), (b) => b.toString(16).padStart(2, '0')).join('');
      meta.put(id, 'install');
    }
    await txDone(tx);
    board.install = id;
    return id;
  }

  function boardSubmitted(boardId) {
    if (!board.base) return;
    // The record is made at the end of the frame that submitted: take it once that frame is over.
    setTimeout(() => queueRun(String(boardId)), 0);
  }
  async function queueRun(boardId) {
    const rec = window.hoopstreakRecord();
    if (!rec || rec.serial === board.serial) return;  // no run has finished since the last one queued
    board.serial = rec.serial;
    const entry = {id: Date.now().toString(36).padStart(10, '0') + '-' + String(rec.serial).padStart(6, '0'),
                   board: boardId, bytes: rec.bytes};
    board.latest = entry.id;
    try {
      const db = await openBoardDb();
      const tx = db.transaction('outbox', 'readwrite');
      const outbox = tx.objectStore('outbox');
      outbox.put(entry);
      const keys = await requestDone(outbox.getAllKeys());
      for (const k of keys.slice(0, Math.max(0, keys.length - kMaxWaiting))) outbox.delete(k);
      await txDone(tx);
    } catch (e) {
      // No database (private mode, a full disk): the run waits in memory while the page is open.
      gameLog('board: the run cannot wait in this browser\'s storage (' + errorText(e) + '); kept in memory');
      board.unsaved.push(entry);
    }
    sendWaiting();
  }
  async function firstWaiting() {
    if (board.unsaved.length) return board.unsaved[0];
    const db = await openBoardDb();
    const tx = db.transaction('outbox', 'readonly');
    const cursor = await requestDone(tx.objectStore('outbox').openCursor());
    return cursor ? cursor.value : null;
  }
  async function removeWaiting(entry) {
    const i = board.unsaved.indexOf(entry);
    if (i >= 0) {
      board.unsaved.splice(i, 1);
      return;
    }
    const db = await openBoardDb();
    const tx = db.transaction('outbox', 'readwrite');
    tx.objectStore('outbox').delete(entry.id);
    await txDone(tx);
  }
  function retryLater(seconds, why) {
    board.backoff = Math.min(300, board.backoff ? board.backoff * 2 : 5);
    const wait = Number.isFinite(seconds) && seconds > 0 ? Math.min(seconds, 3600) : board.backoff;
    gameLog(`board: ${why}; trying again in ${wait} s`);
    clearTimeout(board.timer);
    board.timer = setTimeout(() => {
      board.timer = 0;
      sendWaiting();
    }, wait * 1000);
  }
  // One sender at a time across this browser's tabs; the others leave the queue to it.
  function sendWaiting() {
    if (!board.base || board.sending || board.timer) return;
    board.sending = true;
    const run = () => sendAll().catch((e) => retryLater(0, 'the runs waiting could not be read: ' + errorText(e)))
                               .finally(() => { board.sending = false; });
    if (navigator.locks) navigator.locks.request('hoopstreak-board-send', {ifAvailable: true}, (lock) => (lock ? run() : (board.sending = false)));
    else run();
  }
  async function sendAll() {
    const install = await installId();
    for (;;) {
      const entry = await firstWaiting();
      if (!entry) {
        board.backoff = 0;
        return;
      }
      const url = `${board.base}v1/boards/${encodeURIComponent(entry.board)}/runs?install=${install}`;
      let res;
      try {
        res = await fetch(url, {method: 'POST', body: entry.bytes, cache: 'no-store',
                                headers: {'Content-Type': 'application/octet-stream'}});
      } catch (e) {
        return retryLater(0, 'the board cannot be reached (' + errorText(e) + ')');
      }
      const answer = (res.headers.get('Content-Type') || '').includes('json') ? await res.json().catch(() => null) : null;
      if (res.status === 429 || res.status >= 500 || !answer) {
        // Busy, down, or something other than the board answering (a page host without one): later.
        return retryLater(Number(res.headers.get('Retry-After')), `the board answered ${res.status}`);
      }
      await removeWaiting(entry);
      board.backoff = 0;
      if (!res.ok) {
        gameLog(`board: the run was refused (${res.status}): ${answer.error}`);
      } else if (entry.id === board.latest) {
        showStanding(answer);
      }
    }
  }
  window.addEventListener('online', () => {
    clearTimeout(board.timer);
    board.timer = 0;
    sendWaiting();
  });
  // What waits from an earlier visit goes once the game is up.
  window.addEventListener('hoopstreak-ready', () => sendWaiting());

  const grouped = (n) => Number(n).toLocaleString('en-US');
  const topShare = (rank, players) => Math.max(1, Math.ceil((100 * rank) / players));
  function standingLine(w) {
    return w && w.players ? `#${grouped(w.rank)} of ${grouped(w.players)} · top ${topShare(w.rank, w.players)} %` : '';
  }
  // The line after a result, where a note would go; a note already showing goes first.
  function showStanding(answer) {
    const line = standingLine(answer.day);
    if (!line) return;
    const show = (tries) => {
      if (messageBox.classList.contains('shown') && tries < 20) return setTimeout(() => show(tries + 1), 500);
      standingButton.textContent = 'Today ' + line;
      standingButton.setAttribute('aria-label', `Today ${line}. Open the leaderboard`);
      standingButton.classList.add('shown');
      placeNote(standingButton);
      board.shownAt = Date.now();
      clearTimeout(board.standingTimer);
      board.standingTimer = setTimeout(() => standingButton.classList.remove('shown'), kStandingSeconds * 1000);
    };
    show(0);
  }
  window.addEventListener('resize', () => placeNote(standingButton));
  standingButton.addEventListener('click', () => openSheet());
  standingButton.addEventListener('keydown', (e) => e.stopPropagation());  // Enter or Space opens the sheet only

  // --- the board sheet: today, this week, all time ---------------------------------------------------

  const kWindows = {day: 'Today', week: 'This week', all: 'All time'};
  function row(e, you) {
    const li = document.createElement('li');
    if (you && e.player === you.player) li.className = 'you';
    const rank = document.createElement('span');
    rank.className = 'rank';
    rank.textContent = '#' + grouped(e.rank);
    const who = document.createElement('span');
    who.className = 'who';
    who.textContent = you && e.player === you.player ? 'You' : 'Player ' + e.player;
    const best = document.createElement('span');
    best.className = 'best';
    best.textContent = grouped(e.best);
    li.append(rank, who, best);
    return li;
  }
  function list(entries, you, label) {
    const ol = document.createElement('ol');
    ol.setAttribute('aria-label', label);
    for (const e of entries) ol.append(row(e, you));
    return ol;
  }
  async function showWindow(w) {
    board.window = w;
    for (const b of sheet.querySelectorAll('[data-window]')) b.setAttribute('aria-pressed', String(b.dataset.window === w));
    const body = sheet.querySelector('.body');
    body.textContent = 'Loading…';
    try {
      const install = await installId();
      const res = await fetch(`${board.base}v1/boards/cvaltrim_highscore?window=${w}&install=${install}`,
                              {cache: 'no-store'});
      const page = await res.json();
      if (!res.ok) throw new Error(page.error || res.status);
      if (board.window !== w) return;
      body.textContent = '';
      const head = document.createElement('p');
      head.className = 'standing';
      head.textContent = page.you ? `You: ${standingLine({rank: page.you.rank, players: page.players})}, best ${grouped(page.you.best)}`
                                  : `${grouped(page.players)} ${page.players === 1 ? 'player' : 'players'}; no run of yours yet`;
      body.append(head, list(page.top, page.you, 'Top ten'));
      if (page.you && page.around.length && !page.top.some((e) => e.player === page.you.player)) {
        const h = document.createElement('h3');
        h.textContent = 'Around you';
        body.append(h, list(page.around, page.you, 'Around you'));
      }
      board.shareText = page.you ? `Hoop Streak, ${kWindows[w].toLowerCase()}: ${standingLine({rank: page.you.rank, players: page.players})} with a streak of ${page.you.best}` : '';
      sheet.querySelector('.share').hidden = !board.shareText;
    } catch (e) {
      body.textContent = 'The leaderboard cannot be reached just now.';
      gameLog('board: the leaderboard could not be read: ' + errorText(e));
    }
  }
  function openSheet() {
    if (!board.base || !sheet.hidden) return;
    standingButton.classList.remove('shown');
    sheet.hidden = false;
    // The back gesture closes the sheet, not the page.
    history.pushState({hoopstreakSheet: true}, '');
    board.pushed = true;
    sheet.querySelector('.close').focus();
    showWindow('day');
  }
  function closeSheet(fromHistory) {
    if (sheet.hidden) return;
    sheet.hidden = true;
    if (board.pushed && !fromHistory) history.back();
    board.pushed = false;
    canvas.focus({preventScroll: true});
  }
  window.addEventListener('popstate', () => closeSheet(true));
  sheet.querySelector('.close').addEventListener('click', () => closeSheet(false));
  for (const b of sheet.querySelectorAll('[data-window]')) b.addEventListener('click', () => showWindow(b.dataset.window));
  sheet.addEventListener('click', (e) => {
    if (e.target === sheet) closeSheet(false);  // a tap beside the card
  });
  // Keys on the sheet are the sheet's: Space on a button is not a shot.
  sheet.addEventListener('keydown', (e) => {
    if (e.key === 'Escape') closeSheet(false);
    e.stopPropagation();
  });
  for (const type of ['keyup', 'keypress', 'pointerdown', 'touchstart', 'touchend', 'mousedown', 'mouseup']) sheet.addEventListener(type, (e) => e.stopPropagation());
  sheet.querySelector('.share').addEventListener('click', async () => {
    if (!board.shareText) return;
    try {
      if (navigator.share) await navigator.share({text: board.shareText});
      else {
        await navigator.clipboard.writeText(board.shareText);
        sheet.querySelector('.share').textContent = 'Copied';
        setTimeout(() => (sheet.querySelector('.share').textContent = 'Share'), 2000);
      }
    } catch (e) {
      if (e && e.name !== 'AbortError') gameLog('board: could not share: ' + errorText(e));
    }
  });
  window.hoopstreakBoard = () => ({base: board.base, install: board.install, sending: board.sending,
                                   waiting: board.unsaved.length, backoff: board.backoff});

  // --- sound after the first gesture --------------------------------------------------------------

  function audioContext() {
    return Module.SDL2 && Module.SDL2.audioContext;
  }
  function gesture() {
    if (!window.hoopstreakReady || driving) return;
    Module._hoopstreak_gesture();
    // iOS lets audio start only inside a touch or click handler, and not for every canvas touch: keep
    // asking on each gesture until the context runs.
    const ctx = audioContext();
    if (ctx && ctx.state !== 'running' && !document.hidden) ctx.resume().catch(() => {});
  }
  for (const type of ['touchend', 'pointerup', 'mousedown', 'keydown'])
    window.addEventListener(type, gesture, {capture: true, passive: true});

  // --- background and foreground -------------------------------------------------------------------

  function setHidden(hidden) {
    if (!window.hoopstreakReady) return;
    Module._hoopstreak_visibility(hidden ? 1 : 0);
    const ctx = audioContext();
    if (ctx) {
      if (hidden && ctx.state === 'running') ctx.suspend().catch(() => {});
      else if (!hidden && ctx.state === 'suspended') ctx.resume().catch(() => {});
    }
    if (hidden) lastSync();
  }
  document.addEventListener('visibilitychange', () => setHidden(document.hidden));
  window.addEventListener('pagehide', () => {
    setHidden(true);
    lastSync();
  });
  window.addEventListener('pageshow', (e) => {
    if (e.persisted) setHidden(false);
  });

  // --- touch without scroll, zoom or selection; F11 ------------------------------------------------

  // Without these the browser would scroll, zoom on a double tap, and send mouse events made from the
  // same touches (SDL already turns each finger into a touch).
  // The page's own controls keep their taps (a tap is their click).
  const ownControls = [elsewhere, standingButton, sheet];
  const stop = (e) => {
    if (e.cancelable && !ownControls.some((c) => c && c.contains(e.target))) e.preventDefault();
  };
  for (const type of ['touchstart', 'touchmove', 'touchend', 'touchcancel'])
    document.addEventListener(type, stop, {passive: false});
  for (const type of ['gesturestart', 'gesturechange', 'dblclick', 'selectstart'])
    document.addEventListener(type, stop, {passive: false});

  // SDL places a button press where the pointer last moved. A press with no move before it (a pen, a
  // tap on a touchpad that hops) would land where the last one was: move it there first.
  let pointer = null;
  window.addEventListener('mousemove', (e) => {
    pointer = [e.clientX, e.clientY];
  }, {capture: true, passive: true});
  canvas.addEventListener('mousedown', (e) => {
    if (pointer && pointer[0] === e.clientX && pointer[1] === e.clientY) return;
    canvas.dispatchEvent(new MouseEvent('mousemove', {clientX: e.clientX, clientY: e.clientY, bubbles: true}));
  }, {capture: true});

  function toggleFullscreen() {
    const el = document.documentElement;
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (el.requestFullscreen) {
      el.requestFullscreen({navigationUI: 'hide'}).catch((e) => gameLog('web: no fullscreen: ' + e.message));
    }
  }
  // Inside the key's own handler, as the Fullscreen API asks; the game never sees F11 here.
  window.addEventListener('keydown', (e) => {
    if (e.key !== 'F11') return;
    e.preventDefault();
    e.stopImmediatePropagation();
    if (!e.repeat) toggleFullscreen();
  }, {capture: true});

  // --- the game and the service worker ------------------------------------------------------------

  // The .wasm is asked for now, beside the script that will compile it, not a round trip after it; so is
  // the logo's package, which is all the game waits for once its code is in.
  const wasmResponse = fetch(build.wasm);
  // The saves too: which tab keeps them, and what they hold, wait for no code of the game's.
  const lockClaimed = claimLock();
  const savesRead = readSaves();
  assets.progress.total += build.wasmBytes;
  const earlySet = setFor(...canvasPixels());
  if (!driving) {
    for (const p of packagesOf(earlySet, 'logo')) {
      assets.progress.total += p.bytes;
      const bytes = download(p.url);
      bytes.catch(() => {});  // a failure is fetchPackage's to report, when it takes these bytes
      early.set(p.url, bytes);
    }
  }
  const script = document.createElement('script');
  script.src = build.js;
  assets.progress.total += build.jsBytes;
  script.onload = () => countBytes(build.jsBytes);
  script.onerror = () => fatal('The game could not be loaded. Check the connection and reload the page.');
  document.body.appendChild(script);

  // Registered once the set's packages are in, so its copies come from the HTTP cache, not the link again.
  // Each start asks for a newer build; one that is ready waits until the player takes it.
  function registerWorker() {
    if (driving || !('serviceWorker' in navigator) || location.protocol === 'file:') return;
    navigator.serviceWorker.register('sw.js?set=' + assets.set).then((reg) => {
      reg.update().catch(() => {});  // offline: the cached build plays
      watchForUpdate(reg);
    }).catch((e) => gameLog('web: no offline copy: ' + e.message));
  }

  // The build a worker keeps, as it says; '' from one that does not answer (a build before it could).
  function workerVersion(worker) {
    return new Promise((resolve) => {
      if (!worker) return resolve('');
      const channel = new MessageChannel();
      const timer = setTimeout(() => resolve(''), 5000);
      channel.port1.onmessage = (m) => {
        clearTimeout(timer);
        resolve(String(m.data));
      };
      worker.postMessage('hoopstreak-version', [channel.port2]);
    });
  }

  // A waiting worker is a new version only if it keeps another build than the one running this page: the
  // same build registered for another screen's set waits too, and takes over now, with nothing to reload.
  function watchForUpdate(reg) {
    const offer = async () => {
      const waiting = reg.waiting, running = navigator.serviceWorker.controller;
      if (!waiting || !running) return;
      const [next, now] = await Promise.all([workerVersion(waiting), workerVersion(running)]);
      if (reg.waiting !== waiting) return;
      if (next && next === now) {
        gameLog('web: the offline copy now keeps this screen\'s pictures (' + waiting.scriptURL.split('?')[1] + ')');
        waiting.postMessage('hoopstreak-take-over');
      } else {
        offerReload(waiting);
      }
    };
    offer();
    reg.addEventListener('updatefound', () => {
      const worker = reg.installing;
      if (worker) worker.addEventListener('statechange', () => worker.state === 'installed' && offer());
    });
  }

  function offerReload(worker) {
    const prompt = document.getElementById('update');
    if (!prompt || !prompt.hidden) return;
    prompt.hidden = false;
    prompt.querySelector('button').addEventListener('click', () => {
      lastSync();
      navigator.serviceWorker.addEventListener('controllerchange', () => location.reload());
      worker.postMessage('hoopstreak-take-over');
    }, {once: true});
  }
  // A worker from an earlier visit: look for a new build at once, not only after this one's packages.
  if (!driving && 'serviceWorker' in navigator && navigator.serviceWorker.controller)
    navigator.serviceWorker.getRegistration().then((reg) => {
      if (!reg) return;
      reg.update().catch(() => {});
      watchForUpdate(reg);
    });
})();
