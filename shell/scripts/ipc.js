// The page's channel to the program: one function that hands a request, as
// text, to the window that hosts the page.
(function () {
  'use strict';
  function post(text) {
    var handlers = window.webkit && window.webkit.messageHandlers;
    if (handlers && handlers.parvelot) {
      handlers.parvelot.postMessage(text);
    } else if (window.chrome && window.chrome.webview) {
      window.chrome.webview.postMessage(text);
    } else {
      throw new Error('parvelot: no host to talk to');
    }
  }
  Object.defineProperty(window, 'parvelotIpc', {
    value: Object.freeze({ post: post }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
