// Run by browsers too old for JavaScript modules (which skip page.js): the
// page says what is missing, as nothing else on it can.
document.getElementById("message").textContent = "This browser is too old for ringzoom: it needs JavaScript modules and WebAssembly with SIMD (Chrome 91, Firefox 89, Safari 16.4 or later).";
document.getElementById("message").hidden = false;
