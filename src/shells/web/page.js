// The page around the WebAssembly demo: monitor, keyboard and text screen.
// The demo calls ringzoomPage; window.ringzoom lets tests see what is shown.
"use strict";

(function () {
  const WIDTH = 320, HEIGHT = 200;
  const stage = document.getElementById("stage");
  const canvas = document.getElementById("screen");
  const text = document.getElementById("text");
  const fullscreen = document.getElementById("fullscreen");
  const context = canvas.getContext("2d");
  const frameCanvas = document.createElement("canvas");
  frameCanvas.width = WIDTH;
  frameCanvas.height = HEIGHT;
  const frameContext = frameCanvas.getContext("2d");
  const image = frameContext.createImageData(WIDTH, HEIGHT);

  let keyPressed = false;
  // Copies kept for tests; filled in place, so showing a frame makes no garbage.
  const shown = { frame: 0, indices: new Uint8Array(WIDTH * HEIGHT), rgb: new Uint32Array(256),
                  times: [], work: [] };

  // 4:3 box in the window; backing store a whole multiple of 320x200.
  function layout() {
    const w = window.innerWidth, h = window.innerHeight;
    let boxW = w, boxH = Math.floor(w * 3 / 4);
    if (boxH > h) { boxH = h; boxW = Math.floor(h * 4 / 3); }
    const dpr = window.devicePixelRatio || 1;
    canvas.style.width = boxW + "px";
    canvas.style.height = boxH + "px";
    const kx = Math.max(1, Math.ceil(boxW * dpr / WIDTH)), ky = Math.max(1, Math.ceil(boxH * dpr / HEIGHT));
    if (canvas.width !== WIDTH * kx || canvas.height !== HEIGHT * ky) {
      canvas.width = WIDTH * kx;
      canvas.height = HEIGHT * ky;
    }
    draw();
  }

  function draw() {
    context.imageSmoothingEnabled = false;
    context.drawImage(frameCanvas, 0, 0, canvas.width, canvas.height);
  }

  window.addEventListener("resize", layout);
  window.addEventListener("keydown", (event) => {
    keyPressed = true;  // any key ends the demo; none is passed on
    event.preventDefault();
  });
  fullscreen.addEventListener("click", () => {
    fullscreen.blur();
    if (document.fullscreenElement) document.exitFullscreen();
    else stage.requestFullscreen().catch(() => {});
  });

  window.ringzoomPage = {
    modeChanged(mode) {
      const graphics = mode === 0x13;
      canvas.hidden = !graphics;
      text.hidden = graphics;
      fullscreen.hidden = !graphics;
      if (graphics) layout();
    },
    showFrame(frameNumber, rgba) {
      image.data.set(rgba);
      frameContext.putImageData(image, 0, 0);
      draw();
      shown.frame = frameNumber;
      shown.times.push(performance.now());
      if (shown.times.length > 2000) shown.times.shift();
    },
    recordIndices(indices, rgb) {  // views into the WebAssembly memory
      shown.indices.set(indices);
      shown.rgb.set(rgb);
    },
    frameWork(milliseconds) {
      shown.work.push(milliseconds);
      if (shown.work.length > 2000) shown.work.shift();
    },
    keyWaiting() { return keyPressed; },
    clearText() { text.textContent = ""; },
    print(s) { text.textContent += s; },
  };

  // What tests (and the curious) can read.
  window.ringzoom = {
    frame: () => shown.frame,
    indices: () => shown.indices,
    rgb: () => shown.rgb,
    presentTimes: () => shown.times.slice(),
    frameWork: () => shown.work.slice(),
    text: () => text.textContent,
    frameCanvas,
  };

  window.Module = { print: () => {}, printErr: (s) => console.warn(s) };
})();
