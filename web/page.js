// The page's side of playing on a phone: sound that starts with the first tap, a screen asking
// to hold the phone upright, persistent storage for the saved level, the safe-area insets of a
// notch, and a clear message with a reload button when the game's files fail to arrive.
// Loaded before the loader script; the game reads window.pelmoraWeb.
"use strict";
(function () {
  var web = {
    sideways: false,     // a phone held sideways: the game is paused under the upright screen
    audioContexts: [],   // every AudioContext the game made
    persisted: null,     // navigator.storage.persist()'s answer, once known
  };
  window.pelmoraWeb = web;

  // ---- Sound: mobile browsers let an AudioContext start only inside the handler of a tap's end
  // (touchend, pointerup, click) or a key press, so every context is resumed there, and again
  // when the page shows after being hidden (phones suspend it then).
  var NativeAudioContext = window.AudioContext || window.webkitAudioContext;
  if (NativeAudioContext) {
    var Tracked = function (options) {
      var context = options === undefined ? new NativeAudioContext() : new NativeAudioContext(options);
      web.audioContexts.push(context);
      return context;
    };
    Tracked.prototype = NativeAudioContext.prototype;
    window.AudioContext = Tracked;
    if (window.webkitAudioContext) window.webkitAudioContext = Tracked;
  }
  function resumeSound() {
    web.audioContexts.forEach(function (context) {
      if (context.state !== "running" && context.state !== "closed") {
        var done = context.resume();
        if (done && done.catch) done.catch(function () {});
      }
    });
  }
  ["touchend", "pointerup", "click", "keydown"].forEach(function (type) {
    addEventListener(type, resumeSound, { capture: true, passive: true });
  });
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "visible") resumeSound();
  });

  // ---- A phone held sideways: the game's column would be too narrow to read or tap, so a screen
  // asks to turn the phone upright while the game waits, paused. Tablets (a short side of 500 CSS
  // pixels or more) play sideways as they do upright.
  var upright = document.createElement("div");
  upright.id = "upright";
  upright.setAttribute("role", "alert");
  upright.innerHTML = '<div class="upright-phone" aria-hidden="true"></div>' +
                      "<p>Turn your phone upright to play</p>";
  var style = document.createElement("style");
  style.textContent =
    "#upright { position: fixed; inset: 0; z-index: 10; display: none; flex-direction: column;" +
    " align-items: center; justify-content: center; background: rgba(14, 59, 84, 0.94); color: #e8f6ff;" +
    " font: 20px system-ui, sans-serif; text-align: center; touch-action: none; }" +
    "#upright .upright-phone { width: 36px; height: 60px; border: 4px solid #7fe0ff; border-radius: 8px;" +
    " transform: rotate(-90deg); animation: pelmora-turn 2s ease-in-out infinite; }" +
    "@keyframes pelmora-turn { 0%, 20% { transform: rotate(-90deg); } 60%, 100% { transform: rotate(0deg); } }" +
    "#pelmora-insets { position: fixed; inset: 0; visibility: hidden; pointer-events: none;" +
    " padding: env(safe-area-inset-top, 0px) env(safe-area-inset-right, 0px)" +
    " env(safe-area-inset-bottom, 0px) env(safe-area-inset-left, 0px); }" +
    "#message button { display: block; margin: 16px auto 0; padding: 10px 28px; border: 0; border-radius: 6px;" +
    " font: 16px system-ui, sans-serif; background: #7fe0ff; color: #0e3b54; }";
  document.head.appendChild(style);

  function isSidewaysPhone() {
    var w = innerWidth, h = innerHeight;
    return w > h && Math.min(w, h) < 500;
  }
  var gameToldAway = false;  // the game has been paused for the sideways phone
  function checkOrientation() {
    web.sideways = isSidewaysPhone();
    upright.style.display = web.sideways ? "flex" : "none";
    // The game hears of it once it runs (its first frame is drawn).
    var running = window.pelmoraTest && pelmoraTest.ready;
    if (!running) return;
    if (web.sideways && !gameToldAway) {
      gameToldAway = true;
      dispatchEvent(new Event("pelmora-away"));
    } else if (!web.sideways && gameToldAway) {
      gameToldAway = false;
      dispatchEvent(new Event("pelmora-back"));
    }
  }
  addEventListener("resize", checkOrientation);
  addEventListener("orientationchange", checkOrientation);
  setInterval(checkOrientation, 250);  // also catches the game's start while held sideways

  // ---- Safe-area insets in CSS pixels (a notch, rounded corners, a home indicator), read from
  // a probe element laid out with env(safe-area-inset-*); the game keeps its UI inside them.
  var probe = document.createElement("div");
  probe.id = "pelmora-insets";
  var insets = { left: 0, top: 0, right: 0, bottom: 0 };
  function readInsets() {
    var s = getComputedStyle(probe);
    insets = {
      left: parseFloat(s.paddingLeft) || 0, top: parseFloat(s.paddingTop) || 0,
      right: parseFloat(s.paddingRight) || 0, bottom: parseFloat(s.paddingBottom) || 0,
    };
  }
  web.safeInsets = function () { return insets; };
  addEventListener("resize", readInsets);
  addEventListener("orientationchange", readInsets);
  setInterval(readInsets, 500);  // insets can change without a resize (an emulator, a browser bar)

  // ---- Ask once that the saved level is kept: without it some browsers (Safari) clear a site's
  // storage after days without a visit.
  function askPersistence() {
    if (!navigator.storage || !navigator.storage.persist) {
      web.persisted = false;
      console.log("Persistent storage: not offered by this browser; the saved level may be cleared by it");
      return;
    }
    navigator.storage.persist().then(function (granted) {
      web.persisted = granted;
      console.log(granted ? "Persistent storage: granted"
                          : "Persistent storage: not granted; the browser may clear the saved level");
    }, function (e) {
      web.persisted = false;
      console.log("Persistent storage: the request failed (" + e + ")");
    });
  }

  // ---- The game's files: a failure while loading is a message with a reload button, not a page
  // left on "Loading…".
  web.fail = function (text) {
    var box = document.getElementById("message");
    var loading = document.getElementById("loading");
    if (loading) loading.style.display = "none";
    if (window.pelmoraTest) pelmoraTest.failure = String(text);
    console.error(String(text));
    if (!box) return;
    box.textContent = "";
    var inner = document.createElement("div");
    var p = document.createElement("p");
    p.textContent = text;
    var button = document.createElement("button");
    button.type = "button";
    button.textContent = "Reload";
    button.addEventListener("click", function () { location.reload(); });
    inner.appendChild(p);
    inner.appendChild(button);
    box.appendChild(inner);
    box.style.display = "flex";
  };
  // The asset bundle's download throws from its own request handler when the server answers
  // with an error; nothing else would ever tell the player.
  addEventListener("error", function (e) {
    if (window.pelmoraTest && pelmoraTest.ready) return;
    var text = String((e && e.message) || "");
    if (/pelmora\.data/.test(text))
      web.fail("Pelmora's game files (pelmora.data) could not be downloaded (" +
               text.replace(/^(Uncaught )?Error: /, "") + "). Check the connection and reload the page.");
  });

  function ready() {
    document.body.appendChild(upright);
    document.body.appendChild(probe);
    readInsets();
    checkOrientation();
    askPersistence();
  }
  if (document.body) ready();
  else document.addEventListener("DOMContentLoaded", ready);
})();
