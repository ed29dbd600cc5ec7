// The colours of the runs, painted on a canvas of our own beneath the
// drawing's. Recolouring a node in cytoscape.js restyles it and redraws
// every node and edge of the network, 30 to 50 ms for a thousand of each
// with software drawing; here a frame copies a small ready-made picture
// to each node, a few ms. The nodes painted are drawn by cytoscape.js with a
// transparent body (the class `painted`), so their borders, labels and
// selection stay its own, drawn over the colour. An edge that passes under
// a painted node shows through it.

const key = 'quorvel-node-fills';

// The fills of `cy`'s nodes, made on first use and kept with the drawing.
export function nodeFills(cy) {
  const made = cy.scratch(key);
  if (made) return made;
  const canvas = document.createElement('canvas');
  canvas.dataset.layer = 'node-fills';
  canvas.style.cssText = 'position:absolute;left:0;top:0;z-index:0;pointer-events:none';
  // Beside cytoscape.js' own canvases, which stack from z-index 1 up.
  const holder = cy.container().querySelector('canvas').parentNode;
  holder.insertBefore(canvas, holder.firstChild);
  const context = canvas.getContext('2d');
  const renderer = cy.renderer();
  const colours = new Map();  // node -> CSS colour

  // A node's outline, filled, as cytoscape.js draws it, so the fill meets
  // the border it draws over it.
  function outline(target, node, x, y) {
    const padding = node.padding();
    let corners = node.pstyle('corner-radius').value;
    if (corners !== 'auto') corners = node.pstyle('corner-radius').pfValue;
    renderer.nodeShapes[renderer.getNodeShape(node)].draw(target, x, y,
      node.width() + 2 * padding, node.height() + 2 * padding, corners, node._private.rscratch);
  }

  // Each fill is drawn once per outline, size, colour and zoom into a
  // sprite; a frame copies a sprite per node. Copying pixels costs a
  // fraction of filling a thousand outlines. Nodes of many sizes would need
  // many sprites: past a budget of pixels the rest are filled in place,
  // slower but in bounded memory.
  const spriteBudget = 8 * 1024 * 1024;
  let sprites = new Map(), spriteScale = 0, spritePixels = 0;
  function sprite(node, colour, scale) {
    if (scale !== spriteScale) { sprites = new Map(); spriteScale = scale; spritePixels = 0; }
    const width = node.width() + 2 * node.padding(), height = node.height() + 2 * node.padding();
    const kind = `${renderer.getNodeShape(node)} ${width} ${height} ${node.pstyle('corner-radius').strValue} ${colour}`;
    let made = sprites.get(kind);
    if (made) return made;
    const w = Math.ceil(width * scale) + 2, h = Math.ceil(height * scale) + 2;
    // Zoomed far in a node is large and few are seen: fill those in place.
    if (w * h > 256 * 256 || spritePixels + w * h > spriteBudget) return null;
    spritePixels += w * h;
    made = document.createElement('canvas');
    made.width = w;
    made.height = h;
    const c = made.getContext('2d');
    c.setTransform(scale, 0, 0, scale, w / 2, h / 2);
    outline(c, node, 0, 0);
    c.fillStyle = colour;
    c.fill();
    sprites.set(kind, made);
    return made;
  }

  function paint() {
    const ratio = renderer.getPixelRatio();
    const width = Math.round(cy.width() * ratio), height = Math.round(cy.height() * ratio);
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      canvas.style.width = cy.width() + 'px';
      canvas.style.height = cy.height() + 'px';
    }
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.clearRect(0, 0, width, height);
    const zoom = cy.zoom(), pan = cy.pan(), scale = ratio * zoom;
    for (const [node, colour] of colours) {
      if (!node.visible()) continue;
      const p = node.position();
      const x = (p.x * zoom + pan.x) * ratio, y = (p.y * zoom + pan.y) * ratio;
      const halfW = (node.outerWidth() * scale) / 2, halfH = (node.outerHeight() * scale) / 2;
      if (x + halfW < 0 || y + halfH < 0 || x - halfW > width || y - halfH > height) continue;
      const image = sprite(node, colour, scale);
      if (image) {
        context.drawImage(image, Math.round(x - image.width / 2), Math.round(y - image.height / 2));
      } else {
        context.setTransform(scale, 0, 0, scale, x, y);
        outline(context, node, 0, 0);
        context.fillStyle = colour;
        context.fill();
        context.setTransform(1, 0, 0, 1, 0, 0);
      }
    }
  }
  // A pan, a zoom, a moved node or a resize redraws the drawing; the fills
  // follow in the same frame.
  cy.on('render', paint);

  const fills = {
    // Sets the colours of `nodes` (a cytoscape.js collection or array) to
    // `colourOf(node, i)` and paints them at once.
    set(nodes, colourOf) {
      const fresh = [];
      nodes.forEach((node, i) => {
        if (!colours.has(node)) fresh.push(node);
        colours.set(node, colourOf(node, i));
      });
      if (fresh.length) cy.collection(fresh).addClass('painted');
      paint();
    },
    colour(node) { return colours.get(node); },
  };
  cy.scratch(key, fills);
  return fills;
}
