// Starts the game in the page: its arguments from the address, the saved progress from the
// browser's storage (and back after every save), and the offline copy. Loaded before
// springfist.js, which reads the Module object made here.
'use strict';
(function () {
  const canvas = document.getElementById('canvas');
  const status = document.getElementById('status');
  const saveDir = '/save';

  // Only these address options reach the game, each checked: ?autoplay, ?seed=N, ?mute.
  const params = new URLSearchParams(location.search);
  const args = ['--data-dir', saveDir];
  if (params.has('autoplay')) args.push('--autoplay');
  const seed = params.get('seed');
  if (seed !== null && /^[0-9]{1,9}$/.test(seed)) args.push('--seed', seed);
  if (params.has('mute')) args.push('--mute');

  // The store lives in the browser's IndexedDB (IDBFS). Each copy to it is one IndexedDB
  // transaction: a tab closed in the middle keeps the copy before it whole. Copies never overlap:
  // a save during one is copied when it ends.
  // springfistSaves counts the game's saves, springfistKeptSaves those that reached the storage.
  let syncing = false, pending = false;
  window.springfistSaves = 0;
  window.springfistKeptSaves = 0;
  function copyToStorage() {
    syncing = true;
    const covers = window.springfistSaves;
    FS.syncfs(false, (err) => {
      syncing = false;
      if (err) console.warn('springfist: the progress could not be kept in the browser storage: ' + err);
      else window.springfistKeptSaves = covers;
      if (pending) { pending = false; copyToStorage(); }
    });
  }
  function persist() {
    window.springfistSaves++;
    if (syncing) pending = true;
    else copyToStorage();
  }

  // The game's log: its errors show as console errors, its warnings as warnings.
  function printErr(text) {
    if (/^\[(Error|Assert|Exception)\]/.test(text)) console.error(text);
    else if (/^\[Warning\]/.test(text)) console.warn(text);
    else console.log(text);
  }

  window.Module = {
    canvas: canvas,
    arguments: args,
    print: (text) => console.log(text),
    printErr: printErr,
    // Called by the game after each save reached its file.
    springfistPersist: persist,
    // Called by the game when its first frame is shown.
    springfistFirstFrame: () => {
      status.style.display = 'none';
      // performance.now() counts from the start of the page's load.
      window.springfistFirstFrameMs = performance.now();
      console.log('springfist: first frame ' + Math.round(window.springfistFirstFrameMs) + ' ms after the page load began');
    },
    preRun: [() => {
      // Asks the browser not to clear the storage when space runs short (it may say no).
      if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
      FS.mkdir(saveDir);
      FS.mount(IDBFS, {}, saveDir);
      addRunDependency('saved-progress');
      FS.syncfs(true, (err) => {
        if (err) console.warn('springfist: no saved progress could be read from the browser storage: ' + err);
        removeRunDependency('saved-progress');
      });
    }],
    onAbort: (what) => {
      status.style.display = '';
      status.textContent = 'Springfist stopped.';
      console.error('springfist: stopped: ' + what);
    },
    setStatus: (text) => { if (text) status.textContent = text; },
  };

  canvas.addEventListener('webglcontextlost', (e) => {
    e.preventDefault();
    status.style.display = '';
    status.textContent = 'The graphics were lost: reload the page.';
  });

  // The offline copy (and what lets the page be added to the home screen).
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch((err) => console.warn('springfist: no offline copy: ' + err));
  }
})();
