// Installs the page's service worker (sw.js), which keeps the game for play
// with no network, and tells the player when a new version has taken over.
// Browsers allow a service worker only on https or on this computer
// (localhost); elsewhere the game still plays, but only while online.
(function() {
  'use strict';

  function tell(text) {
    if (typeof report === 'function') {
      report(text);
      return;
    }
    var line = document.getElementById('status');
    line.textContent = text;
    line.hidden = false;
  }

  if (!window.isSecureContext || !navigator.serviceWorker) {
    tell('Cannonix cannot be installed or kept for offline play from this address ' +
         '(that needs https or localhost); it plays while online.');
    return;
  }
  navigator.serviceWorker.addEventListener('message', function(event) {
    var data = event.data;
    if (data && data.cannonix === 'active' && data.replaced) {
      tell('Cannonix was updated to version ' + data.version + '; it plays from the next start of the page.');
    }
  });
  navigator.serviceWorker.register('sw.js').catch(function(error) {
    tell('Cannonix cannot be kept for offline play: ' + error.message);
  });
})();
