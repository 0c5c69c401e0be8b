// Until the player's own scripts run: keys pressed and taps on the picture
// while they load are kept for them, and if they cannot run at all (a file
// missing on the server, a script that does not run, the page opened from
// a folder, where browsers run no modules) the page says so, as nothing
// else on it can. A file of its own, not inline, so that a page under a
// strict Content-Security-Policy (script-src 'self') runs it.
(function () {
  var early = window.ringzoomEarlyKeys = [];
  var tapped = window.ringzoomEarlyTaps = [];
  function keep(event) { early.push(event); }
  function keepTap(event) {
    var box = document.getElementById("box");
    if (event.isPrimary && box && box.contains(event.target)) tapped.push(event);
  }
  window.addEventListener("keydown", keep);
  window.addEventListener("pointerup", keepTap);
  window.ringzoomStarted = function () {
    window.removeEventListener("keydown", keep);
    window.removeEventListener("pointerup", keepTap);
  };
  var said = false;
  function say(text) {
    if (said || window.ringzoom) return;
    said = true;
    var message = document.getElementById("message");
    message.textContent = text;
    message.hidden = false;
    document.getElementById("loading").hidden = true;
    document.getElementById("controls").hidden = true;
  }
  // A script of the page's that could not be had: its element's error,
  // seen here on its way down (it does not rise).
  var failed = false;
  window.addEventListener("error", function (event) {
    if (event.target && event.target.tagName === "SCRIPT") failed = true;
  }, true);
  window.ringzoomScriptFailed = function () {
    if (window.ringzoomOneFile) {
      say("This browser cannot run ringzoom.html: it needs JavaScript modules with import maps and " +
          "WebAssembly with SIMD (Chrome 91, Firefox 108, Safari 16.4 or later).");
      return;
    }
    if (location.protocol === "file:") {
      say("ringzoom cannot start from this page opened as a file: browsers do not run its scripts from file:// " +
          "addresses. Open ringzoom.html, beside it, which plays from a folder; or serve this folder with a " +
          "web server (make serve does) and open its http:// address.");
      return;
    }
    var names = ["page.js", "keys.js", "monitor.js"], answers = [], left = names.length;
    names.forEach(function (name, i) {
      fetch(name, { method: "HEAD", cache: "no-store" }).then(function (r) {
        answers[i] = r.ok ? "" : name + " (the server answered " + r.status + ")";
      }, function () { answers[i] = name + " (no answer)"; }).then(function () {
        if (--left) return;
        var missing = answers.filter(Boolean);
        if (missing.length) {
          say("ringzoom could not load " + missing.join(", ") + ": the page's files on this server " +
              "are incomplete. Reload the page to try again.");
        } else if (failed || navigator.onLine === false) {
          say("ringzoom could not load its scripts (" + names.join(", ") + "): is the network down? " +
              "Reload the page to try again.");
        } else {
          say("ringzoom's scripts (" + names.join(", ") + ") came from the server but did not run: one of " +
              "them is damaged, or of another version than the page. Put the page's files on the server " +
              "again, all of one version.");
        }
      });
    });
  };
  window.addEventListener("load", function () { if (!window.ringzoom) window.ringzoomScriptFailed(); });
})();
