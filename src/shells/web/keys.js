// What a key press does on the page. As in the window, any key ends the
// demo (letters, digits, Space, Enter, Esc, arrows, function keys ...) and
// a modifier or lock key alone does not, as on a PC. The browser keeps what
// is its own: chords with Ctrl, Alt or Meta (reload, zoom, switching
// windows), F5, F11, F12, and Tab to move among the page's controls, where
// Enter and Space work the control. Alt+Enter toggles fullscreen, as in the
// window, whatever is on screen. Once the demo has ended, no other key is
// held back.

// Keys that never reach a PC's keyboard buffer on their own.
const MODIFIERS_AND_LOCKS = new Set([
  "Shift", "Control", "Alt", "AltGraph", "Meta", "OS", "Super", "Hyper", "Fn", "FnLock",
  "Symbol", "SymbolLock", "CapsLock", "NumLock", "ScrollLock",
]);
const BROWSER_KEYS = new Set(["F5", "F11", "F12"]);

// One of:
//   "end"         the demo's key press (the page prevents the browser's use)
//   "fullscreen"  Alt+Enter
//   "browser"     left to the browser (and to the focused control)
//   "ignore"      a modifier or lock alone: nothing happens
// `where` says what the key meets: { running, onControl, panelOpen }.
export function keyAction(event, where) {
  if (event.isComposing) return "browser";
  if (event.key === "Enter" && event.altKey && !event.ctrlKey && !event.metaKey) return "fullscreen";
  if (!where.running) return "browser";
  if (event.ctrlKey || event.altKey || event.metaKey) return "browser";
  if (BROWSER_KEYS.has(event.key) || event.key === "Tab") return "browser";
  if (MODIFIERS_AND_LOCKS.has(event.key)) return "ignore";
  if (where.panelOpen) return "browser";  // the info panel takes its own keys
  if (where.onControl && (event.key === "Enter" || event.key === " ")) return "browser";
  return "end";
}
