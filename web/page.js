// The page around the game: capability checks, the saves' IndexedDB mount and its syncs, sound after the
// first gesture, visibility as background and foreground, touch without scroll or zoom, F11, the
// service worker, and on a ?drive page the driver's hoopstreakDrive(line).
'use strict';
(function () {
  const params = new URLSearchParams(location.search);
  const driving = params.has('drive');
  const canvas = document.getElementById('canvas');
  const messageBox = document.getElementById('message');
  let messageTimer = 0;

  // A note never stands in the way: the next touch or click puts it away.
  window.addEventListener('pointerdown', () => {
    if (!messageBox.classList.contains('fatal')) messageBox.classList.remove('shown');
  }, {capture: true, passive: true});

  function showMessage(text, seconds) {
    messageBox.textContent = text;
    messageBox.classList.add('shown');
    clearTimeout(messageTimer);
    if (seconds) messageTimer = setTimeout(() => messageBox.classList.remove('shown'), seconds * 1000);
  }
  function fatal(text) {
    canvas.style.display = 'none';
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
  function hasWebGL() {
    try {
      const c = document.createElement('canvas');
      return !!(c.getContext('webgl') || c.getContext('experimental-webgl'));
    } catch (e) {
      return false;
    }
  }
  if (!hasWasm()) {
    fatal('Hoop Streak needs WebAssembly, which this browser does not offer. ' +
          'A current Chrome, Firefox, Safari or Edge runs it.');
    return;
  }
  // The driver draws offscreen in software; only the playing page needs WebGL.
  if (!driving && !hasWebGL()) {
    fatal('Hoop Streak needs WebGL, which this browser has turned off or does not offer. ' +
          'Turn on hardware acceleration, or try another browser.');
    return;
  }

  // --- saves: the store's file on an IndexedDB-backed mount ------------------------------------------

  const saves = {usable: true, syncing: false, again: false, warned: false, noted: false, synced: 0};
  const kStoredNoteKey = 'hoopstreak-stored-note';

  function storageTrouble(why) {
    gameLog('web: saves cannot reach IndexedDB (' + why + ')');
    if (saves.warned) return;
    saves.warned = true;
    showMessage('This browser is not keeping data for this page (a private window, or storage is full ' +
                'or blocked). You can play, but progress will not be kept.', 8);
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

  function syncSaves() {
    if (!saves.usable) return;
    if (saves.syncing) {  // one in flight; the commits since then go in one more
      saves.again = true;
      return;
    }
    saves.syncing = true;
    FS.syncfs(false, (err) => {
      saves.syncing = false;
      if (err) {
        storageTrouble(err.message || err);  // the next commit tries again
      } else {
        ++saves.synced;
        progressStored();
      }
      if (saves.again) {
        saves.again = false;
        syncSaves();
      }
    });
  }

  function lastSync() {  // the tab may be gone a moment later: start one more whatever is in flight
    if (saves.usable && typeof FS !== 'undefined') FS.syncfs(false, () => {});
  }

  function mountSaves() {
    FS.mkdir('/save');
    let done = false;
    const loaded = (err) => {
      if (done) return;
      done = true;
      performance.mark('hoopstreak-saves-loaded');
      if (err) {
        saves.usable = false;  // play from memory; never overwrite what IndexedDB may still hold
        storageTrouble('loading: ' + (err.message || err));
      }
      Module.removeRunDependency('hoopstreak-saves');
    };
    Module.addRunDependency('hoopstreak-saves');
    try {
      if (typeof indexedDB === 'undefined' || !indexedDB) throw new Error('no IndexedDB');
      FS.mount(IDBFS, {}, '/save');
      FS.syncfs(true, loaded);
    } catch (e) {
      loaded(e);
    }
  }

  // How the saves stand, for tests and curious players.
  window.hoopstreakStorage = () => ({usable: saves.usable, syncing: saves.syncing, synced: saves.synced});

  // --- the module ------------------------------------------------------------------------------------

  const args = [];
  if (driving) args.push('--drive');
  const seed = params.get('seed');
  if (seed !== null) args.push('--seed', seed);

  const Module = {
    arguments: args,
    canvas: canvas,
    preRun: [mountSaves],
    print: gameLog,
    printErr: gameLog,
    hoopstreakStoreCommitted: syncSaves,
    hoopstreakStoreSaving(saving, why) {  // the game's own store cannot write its file
      if (!saving) storageTrouble('the store: ' + why);
    },
    hoopstreakStarted() {
      performance.mark('hoopstreak-started');
      window.hoopstreakReady = true;
      window.dispatchEvent(new Event('hoopstreak-ready'));
    },
    onAbort(what) {
      fatal('Hoop Streak stopped: ' + what + '. Reloading the page starts it again; your progress is kept.');
    },
  };
  window.Module = Module;

  const answer = (name) => (line) => {
    if (!window.hoopstreakReady) return 'error: the game has not started\n';
    return Module.ccall(name, 'string', ['string'], [String(line)]);
  };
  // Exactly the lines `hoopstreak --headless --drive` prints for the line, ending "ok" or "error: ...".
  if (driving) window.hoopstreakDrive = answer('hoopstreak_drive');
  // The same protocol's questions on the playing page (state, scene, node, save, audio, log).
  window.hoopstreakQuery = answer('hoopstreak_query');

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
    if (ctx && ctx.state !== 'running' && !document.hidden) ctx.resume();
  }
  for (const type of ['touchend', 'pointerup', 'mousedown', 'keydown'])
    window.addEventListener(type, gesture, {capture: true, passive: true});

  // --- background and foreground -------------------------------------------------------------------

  function setHidden(hidden) {
    if (!window.hoopstreakReady) return;
    Module._hoopstreak_visibility(hidden ? 1 : 0);
    const ctx = audioContext();
    if (ctx) {
      if (hidden && ctx.state === 'running') ctx.suspend();
      else if (!hidden && ctx.state === 'suspended') ctx.resume();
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
  const stop = (e) => {
    if (e.cancelable) e.preventDefault();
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

  const script = document.createElement('script');
  script.src = 'hoopstreak.js';
  script.onerror = () => fatal('The game could not be loaded. Check the connection and reload the page.');
  document.body.appendChild(script);

  if (!driving && 'serviceWorker' in navigator && location.protocol !== 'file:') {
    window.addEventListener('load', () => {
      navigator.serviceWorker.register('sw.js').catch((e) => gameLog('web: no offline copy: ' + e.message));
    });
  }
})();
