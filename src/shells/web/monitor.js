// The page's monitor: shows the 320x200 frame of palette indices, coloured
// by the DAC, in the 4:3 box, uploading only the frame once a frame and
// leaving the scaling to the GPU or the compositor.
//
// - "webgl": the window's own picture (a whole-number nearest-neighbour
//   prescale, then one smooth scale, see vga/picture_scaler.hpp), drawn by
//   the GPU at the box's size in device pixels from the frame, a palette
//   texture and the scaler's taps. Integer arithmetic in the shader, so
//   every pixel is the window's, byte for byte.
// - "canvas": a 320x200 canvas, scaled by CSS with nearest-neighbour
//   sampling; where WebGL 2 is missing or drawn by the CPU (SwiftShader,
//   llvmpipe), for which a full-size shader pass costs several cores.
//
// createMonitor(box, { kind, taps }) picks one ("auto", or forced); taps(source,
// output) gives the scaler's taps for one axis as a Uint16Array of (first,
// second, weight) triples.
const WIDTH = 320, HEIGHT = 200;
const SOFTWARE_RENDERER = /swiftshader|llvmpipe|softpipe|software|basic render/i;

const VERTEX_SHADER = `#version 300 es
void main() {
  vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);  // one triangle over the viewport
}`;

const FRAGMENT_SHADER = `#version 300 es
precision highp float;
precision highp int;
precision highp usampler2D;
uniform usampler2D frame;    // 320x200 palette indices
uniform usampler2D colours;  // 256x1 DAC colours, 8 bits a component
uniform usampler2D columns;  // a tap per output column: first, second, weight
uniform usampler2D rows;     // a tap per output row
uniform int height;
out vec4 pixel;
uvec3 colour(uint x, uint y) {
  return texelFetch(colours, ivec2(int(texelFetch(frame, ivec2(x, y), 0).r), 0), 0).rgb;
}
uvec3 blend(uvec3 a, uvec3 b, uint w) { return (a * (256u - w) + b * w) >> 8; }
void main() {
  ivec2 at = ivec2(gl_FragCoord.xy);
  uvec4 c = texelFetch(columns, ivec2(at.x, 0), 0);
  uvec4 r = texelFetch(rows, ivec2(height - 1 - at.y, 0), 0);
  uvec3 upper = blend(colour(c.x, r.x), colour(c.y, r.x), c.z);
  uvec3 lower = blend(colour(c.x, r.y), colour(c.y, r.y), c.z);
  pixel = vec4(vec3(blend(upper, lower, r.z)) / 255.0, 1.0);
}`;

// The box's size in device pixels, as the compositor will show the canvas.
function devicePixelSize(entry) {
  const box = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
  if (box) return [box.inlineSize, box.blockSize];
  const dpr = window.devicePixelRatio || 1;
  return [Math.round(entry.contentRect.width * dpr), Math.round(entry.contentRect.height * dpr)];
}

class CanvasMonitor {
  constructor(canvas) {
    this.kind = "canvas";
    this.element = canvas;
    canvas.width = WIDTH;
    canvas.height = HEIGHT;
    canvas.classList.add("pixelated");
    this.context = canvas.getContext("2d", { alpha: false });
    this.image = this.context.createImageData(WIDTH, HEIGHT);
    this.pixels32 = new Uint32Array(this.image.data.buffer);
    this.lut = new Uint32Array(256);
    this.blank();
  }

  show(indices, rgb) {
    const lut = this.lut, out = this.pixels32;
    for (let i = 0; i < 256; i++) {  // canvas pixels are RGBA bytes: 0xAABBGGRR little-endian
      const c = rgb[i];
      lut[i] = 0xFF000000 | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
    }
    for (let i = 0; i < WIDTH * HEIGHT; i++) out[i] = lut[indices[i]];
    this.context.putImageData(this.image, 0, 0);
  }

  blank() {
    this.pixels32.fill(0xFF000000);
    this.context.putImageData(this.image, 0, 0);
  }

  // What the canvas holds (tests): { width, height, data: RGBA rows, top first }.
  read() {
    return { width: WIDTH, height: HEIGHT, data: this.context.getImageData(0, 0, WIDTH, HEIGHT).data };
  }
}

class GlMonitor {
  constructor(canvas, gl, taps) {
    this.kind = "webgl";
    this.element = canvas;
    this.gl = gl;
    this.taps = taps;
    this.frame = new Uint8Array(WIDTH * HEIGHT);
    this.colours = new Uint8Array(256 * 4);
    this.width = this.height = 0;
    this.setUp();
    canvas.addEventListener("webglcontextlost", (event) => event.preventDefault());
    canvas.addEventListener("webglcontextrestored", () => {
      this.setUp();
      const [w, h] = [this.width, this.height];
      this.width = this.height = 0;
      this.resize(w, h);
    });
    const observer = new ResizeObserver(([entry]) => this.resize(...devicePixelSize(entry)));
    try {
      observer.observe(canvas, { box: "device-pixel-content-box" });
    } catch {
      observer.observe(canvas);  // browsers without that box: CSS pixels times the ratio
    }
  }

  setUp() {
    const gl = this.gl;
    const shader = (type, source) => {
      const s = gl.createShader(type);
      gl.shaderSource(s, source);
      gl.compileShader(s);
      return s;
    };
    const program = gl.createProgram();
    gl.attachShader(program, shader(gl.VERTEX_SHADER, VERTEX_SHADER));
    gl.attachShader(program, shader(gl.FRAGMENT_SHADER, FRAGMENT_SHADER));
    gl.linkProgram(program);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS) && !gl.isContextLost())
      throw new Error(`the monitor's shader: ${gl.getProgramInfoLog(program)}`);
    gl.useProgram(program);
    gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
    gl.pixelStorei(gl.PACK_ALIGNMENT, 1);
    const texture = (unit, name) => {
      gl.activeTexture(gl.TEXTURE0 + unit);
      gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
      gl.uniform1i(gl.getUniformLocation(program, name), unit);
    };
    texture(1, "colours");
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8UI, 256, 1, 0, gl.RGBA_INTEGER, gl.UNSIGNED_BYTE, this.colours);
    texture(2, "columns");
    texture(3, "rows");
    texture(0, "frame");  // left bound: it changes every frame
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.R8UI, WIDTH, HEIGHT, 0, gl.RED_INTEGER, gl.UNSIGNED_BYTE, this.frame);
    this.heightUniform = gl.getUniformLocation(program, "height");
  }

  resize(width, height) {
    if (width === this.width && height === this.height) return;
    const gl = this.gl, limit = gl.getParameter(gl.MAX_TEXTURE_SIZE);
    this.width = width = Math.max(1, Math.min(width, limit));
    this.height = height = Math.max(1, Math.min(height, limit));
    this.element.width = width;
    this.element.height = height;
    const axis = (unit, source, output) => {
      const taps = this.taps(source, output), texels = new Uint16Array(output * 4);
      for (let i = 0; i < output; i++) texels.set(taps.subarray(3 * i, 3 * i + 3), 4 * i);
      gl.activeTexture(gl.TEXTURE0 + unit);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA16UI, output, 1, 0, gl.RGBA_INTEGER, gl.UNSIGNED_SHORT, texels);
    };
    axis(2, WIDTH, width);
    axis(3, HEIGHT, height);
    gl.activeTexture(gl.TEXTURE0);
    gl.uniform1i(this.heightUniform, height);
    gl.viewport(0, 0, width, height);
    this.draw();
  }

  show(indices, rgb) {
    const gl = this.gl;
    this.frame.set(indices);
    let changed = false;
    for (let i = 0; i < 256; i++) {
      const c = rgb[i], r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
      if (this.colours[4 * i] !== r || this.colours[4 * i + 1] !== g || this.colours[4 * i + 2] !== b) {
        this.colours.set([r, g, b, 255], 4 * i);
        changed = true;
      }
    }
    if (changed) {
      gl.activeTexture(gl.TEXTURE1);
      gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 256, 1, gl.RGBA_INTEGER, gl.UNSIGNED_BYTE, this.colours);
      gl.activeTexture(gl.TEXTURE0);
    }
    gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, WIDTH, HEIGHT, gl.RED_INTEGER, gl.UNSIGNED_BYTE, this.frame);
    this.draw();
  }

  blank() {
    this.frame.fill(0);
    this.colours.fill(0);
    this.show(this.frame, new Uint32Array(256));
  }

  draw() {
    if (this.width > 0) this.gl.drawArrays(this.gl.TRIANGLES, 0, 3);
  }

  read() {
    const gl = this.gl, w = this.width, h = this.height;
    this.draw();  // the drawing buffer is not kept between frames
    const flipped = new Uint8Array(w * h * 4), data = new Uint8ClampedArray(w * h * 4);
    gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, flipped);
    for (let y = 0; y < h; y++) data.set(flipped.subarray((h - 1 - y) * w * 4, (h - y) * w * 4), y * w * 4);
    return { width: w, height: h, data };
  }
}

// WebGL 2 where the GPU draws it (or where `forced`), else null.
function gpuContext(canvas, forced) {
  const gl = canvas.getContext("webgl2", {
    alpha: false, antialias: false, depth: false, stencil: false, premultipliedAlpha: false,
    preserveDrawingBuffer: false, powerPreference: "low-power", failIfMajorPerformanceCaveat: !forced,
  });
  if (!gl || forced) return gl;
  const info = gl.getExtension("WEBGL_debug_renderer_info");
  const renderer = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
  if (!SOFTWARE_RENDERER.test(renderer)) return gl;
  const lose = gl.getExtension("WEBGL_lose_context");
  if (lose) lose.loseContext();
  return null;
}

// `canvas` is the page's 320x200 canvas; a GPU monitor takes its place.
export function createMonitor(canvas, { kind = "auto", taps }) {
  if (kind !== "canvas") {
    const surface = document.createElement("canvas");
    const gl = gpuContext(surface, kind === "webgl");
    if (gl) {
      surface.id = canvas.id;
      surface.className = canvas.className;
      for (const name of ["aria-label", "role"]) if (canvas.hasAttribute(name)) surface.setAttribute(name, canvas.getAttribute(name));
      canvas.replaceWith(surface);
      return new GlMonitor(surface, gl, taps);
    }
  }
  return new CanvasMonitor(canvas);
}
