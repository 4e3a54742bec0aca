// Sets up the binding object `parvelot` (group, class, operation) and the page
// side of the call contract: pending calls by identity, settled by the answers
// that the program hands to `parvelotAnswer`.
(function () {
  'use strict';
  var operations = /*OPERATIONS*/[];

  // Identities carry a token of this page load, so that an answer meant for a
  // call of an earlier page can never settle a call of this one.
  var bytes = new Uint32Array(2);
  window.crypto.getRandomValues(bytes);
  var pageToken = bytes[0].toString(36) + bytes[1].toString(36);
  var nextCall = 0;
  var pending = new Map();

  function bound(path) {
    return function () {
      var args = Array.prototype.slice.call(arguments);
      return new Promise(function (resolve, reject) {
        var id = pageToken + ':' + (++nextCall);
        pending.set(id, { resolve: resolve, reject: reject });
        try {
          // JSON turns an undefined argument into null.
          window.parvelotIpc.post(JSON.stringify({ id: id, method: path, args: args }));
        } catch (e) {
          pending.delete(id);
          reject(String(e && e.message ? e.message : e));
        }
      });
    };
  }

  var root = {};
  operations.forEach(function (path) {
    var parts = path.split('.');
    var group = (root[parts[0]] = root[parts[0]] || {});
    var cls = (group[parts[1]] = group[parts[1]] || {});
    cls[parts[2]] = bound(path);
  });
  Object.keys(root).forEach(function (g) {
    Object.keys(root[g]).forEach(function (c) { Object.freeze(root[g][c]); });
    Object.freeze(root[g]);
  });
  Object.freeze(root);

  function answer(message) {
    var call = pending.get(message.id);
    if (!call) {
      console.warn('parvelot: answer for call ' + message.id + ' dropped: this page has no such call');
      return;
    }
    pending.delete(message.id);
    if (message.error) call.reject(message.error);
    else call.resolve(message.result);
  }

  Object.defineProperty(window, 'parvelot', { value: root, writable: false, configurable: false, enumerable: true });
  Object.defineProperty(window, 'parvelotAnswer', { value: answer, writable: false, configurable: false, enumerable: false });
})();
