/*
 * Renders a chamfered stone plate. paintPlate lays down two drop shadows, a gradient body, corner
 * bevels, a generated stone texture clipped to the inner face, lighting washes, an inner outline
 * and four screws. The texture comes from one seeded generator whose draws are used in a fixed
 * order by base noise, glints, bands, flow lines, eddy rings and the dot grid, so the same seed
 * and size give the same stone. renderPlate paints into an image with a shadow margin. drawPlate
 * keeps that image in a caller-owned PlateImage and re-renders only when size, scale, finish or
 * seed change.
 */
#include "strake/umbra/Plate.h"

#include "strake/editor/DevicePixels.h"


namespace strake::umbra
{
namespace
{
// paintPlate's translation of 40 design units times 0.8 equals this margin in plate pixels.
constexpr int margin = 32;

juce::Path chamfered (float x, float y, float w, float h, float c)
{
    // The chamfer is clamped to half the shorter side, so opposite cuts can meet but not cross; a
    // negative chamfer becomes 0.
    c = juce::jlimit (0.0f, juce::jmin (w, h) * 0.5f, c);
    juce::Path path;
    // The outline starts just after the top-left cut and runs clockwise.
    path.startNewSubPath (x + c, y);
    path.lineTo (x + w - c, y);
    path.lineTo (x + w, y + c);
    path.lineTo (x + w, y + h - c);
    path.lineTo (x + w - c, y + h);
    path.lineTo (x + c, y + h);
    path.lineTo (x, y + h - c);
    path.lineTo (x, y + c);
    path.closeSubPath();
    return path;
}

void drawBevels (juce::Graphics& g, float u, float v, float c, const FinishColours& f)
{
    // Top-left, top-right, bottom-left and bottom-right cuts in that order: the top two are lit
    // with f[3], the bottom two darkened, the bottom-right most.
    const juce::Line<float> corners[] = { { 0, c, c, 0 }, { u - c, 0, u, c }, { 0, v - c, c, v }, { u - c, v, u, v - c } };
    const juce::Colour colours[] = { f[3].withAlpha (0.55f), f[3].withAlpha (0.22f),
                                     juce::Colours::black.withAlpha (0.35f), juce::Colours::black.withAlpha (0.6f) };
    for (int i = 0; i < 4; ++i)
    {
        g.setColour (colours[i]);
        g.drawLine (corners[i], 2.5f);
    }
}

void drawFaceLight (juce::Graphics& g, float u, float v, juce::Point<float> light, Finish finish, const FinishColours& f)
{
    // The face is inset 3 units on every side, matching the texture clip in paintPlate.
    const auto fw = u - 6.0f, fh = v - 6.0f;
    const juce::Rectangle<float> face (3.0f, 3.0f, fw, fh);

    juce::ColourGradient wash (f[3].withAlpha (0.1f), 3.0f, 3.0f, juce::Colours::transparentBlack, 0.55f * fw + 3.0f, v - 3.0f, false);
    wash.addColour (0.3, f[3].withAlpha (0.02f));
    g.setGradientFill (wash);
    g.fillRect (face);

    // For any positive height the light centre lies above the face, so only the lower part of its
    // falloff lands on it.
    const juce::Point<float> lightCentre (0.2f * fw + 3.0f, 3.0f - 0.4f * fh);
    g.setGradientFill ({ f[3].withAlpha (0.12f), lightCentre, juce::Colours::transparentBlack,
                         lightCentre.translated (0.5f * fw, 0.0f), true });
    g.fillRect (face);

    // A purple finish skips the diagonal sheen, a faint streak between 18% and 30% along the
    // diagonal.
    if (finish != Finish::Purple)
    {
        juce::ColourGradient sheen (juce::Colours::transparentWhite, 3.0f, 3.0f, juce::Colours::transparentWhite, u - 3.0f, v - 3.0f, false);
        sheen.addColour (0.18, juce::Colours::transparentWhite);
        sheen.addColour (0.26, juce::Colours::white.withAlpha (0.045f));
        sheen.addColour (0.3, juce::Colours::transparentWhite);
        g.setGradientFill (sheen);
        g.fillRect (face);
    }

    juce::ColourGradient shade (juce::Colours::transparentBlack, 0.0f, 3.0f, juce::Colours::black.withAlpha (0.35f), 0.0f, v - 3.0f, false);
    shade.addColour (0.6, juce::Colours::black.withAlpha (0.05f));
    g.setGradientFill (shade);
    g.fillRect (face);

    juce::Graphics::ScopedSaveState squash (g);
    // The glow is squashed to 60% height about the light point, turning its 250-unit round falloff
    // into an ellipse; the saved state undoes this on return.
    g.addTransform (juce::AffineTransform::scale (1.0f, 0.6f, light.x, light.y));
    juce::ColourGradient glow (juce::Colours::white.withAlpha (0.17f), light, juce::Colours::transparentWhite,
                               light.translated (250.0f, 0.0f), true);
    glow.addColour (0.35, juce::Colours::white.withAlpha (0.085f));
    glow.addColour (0.7, juce::Colours::white.withAlpha (0.015f));
    g.setGradientFill (glow);
    g.fillRect (light.x - 250.0f, light.y - 250.0f, 500.0f, 500.0f);
}

void drawScrew (juce::Graphics& g, juce::Point<float> centre, int number, const FinishColours& f)
{
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.fillEllipse (juce::Rectangle<float> (10.8f, 10.8f).withCentre (centre.translated (0.8f, 1.4f)));

    const auto head = juce::Rectangle<float> (10.0f, 10.0f).withCentre (centre);
    juce::ColourGradient metal (f[9], centre.translated (-1.8f, -2.0f), f[11], centre.translated (3.2f, 3.0f), true);
    metal.addColour (0.45, f[10]);
    g.setGradientFill (metal);
    g.fillEllipse (head);
    g.setColour (f[3].withAlpha (0.25f));
    g.drawEllipse (head, 1.0f);

    juce::Path socket;
    // Each socket hexagon turns by 0.6 radians per screw index plus 0.2, so the four sockets point
    // differently; e.g. screw 2 turns 1.4 radians.
    socket.addPolygon (centre, 6, 2.2f, 0.6f * (float) number + 0.2f);
    g.setColour (juce::Colour (0xFF050407));
    g.fillPath (socket);
}

// A linear congruential generator; each draw is the state's top 24 bits as a fraction of 1.
struct StoneRandom
{
    // The arithmetic wraps modulo 2^32; seed 0 starts the state at 1234567.
    explicit StoneRandom (int seed) : state (1234567u - (juce::uint32) seed * 1640531535u) {}

    float next()
    {
        state = state * 1664525u + 1013904223u;
        // The result lies in [0, 1) and never reaches 1, since the largest 24-bit value is
        // 16777215.
        return (float) (state >> 8) / 16777216.0f;
    }

    float between (float low, float high) { return low + (high - low) * next(); }

    juce::uint32 state;
};

// Random values on a grid of square cells, blended bilinearly through a smoothstep curve; two
// extra columns and rows give the last partial cell a right and lower neighbour.
struct ValueNoise
{
    ValueNoise (int width, int height, float cellSize, StoneRandom& random)
        : cell (juce::jmax (1.0f, cellSize)), columns ((int) ((float) width / cell) + 2), rows ((int) ((float) height / cell) + 2)
    {
        values.resize ((size_t) (columns * rows));
        for (auto& value : values)
            value = random.next();
    }

    float at (float x, float y) const
    {
        const auto gx = x / cell, gy = y / cell;
        // Clamping to two below the grid size keeps ix + 1 and iy + 1 inside the grid.
        const auto ix = juce::jmin ((int) gx, columns - 2), iy = juce::jmin ((int) gy, rows - 2);
        const auto tx = smooth (gx - (float) ix), ty = smooth (gy - (float) iy);
        const auto top = juce::jmap (tx, value (ix, iy), value (ix + 1, iy));
        const auto bottom = juce::jmap (tx, value (ix, iy + 1), value (ix + 1, iy + 1));
        return juce::jmap (ty, top, bottom);
    }

    // Eases with zero slope at 0 and 1, so cell borders show no creases; e.g. t = 0.25 gives
    // 0.15625.
    static float smooth (float t) { return t * t * (3.0f - 2.0f * t); }
    float value (int x, int y) const { return values[(size_t) (y * columns + x)]; }

    float cell;
    int columns, rows;
    std::vector<float> values;
};

void fillBaseColours (juce::Image& image, float scale, const FinishColours& f, StoneRandom& random)
{
    const auto w = image.getWidth(), h = image.getHeight();
    // The coarse grid, then the fine grid, take their draws before any per-pixel draw; reordering
    // these changes the stone a seed gives.
    const ValueNoise coarse (w, h, 34.0f * scale, random), fine (w, h, 7.0f * scale, random);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            // t runs from the top-left to the bottom-right, weighted more on x; e.g. mid-width on
            // the top row gives t = 0.275, so base is 0.46 of the way from f[0] to f[1].
            const auto t = 0.55f * (float) x / (float) w + 0.45f * (float) y / (float) h;
            const auto base = t < 0.6f ? f[0].interpolatedWith (f[1], t / 0.6f) : f[1].interpolatedWith (f[2], (t - 0.6f) / 0.4f);
            // Coarse noise, fine noise and per-pixel grain are each centred on 0, so k stays
            // within ±0.175.
            const auto k = 0.2f * (coarse.at ((float) x, (float) y) - 0.5f) + 0.07f * (fine.at ((float) x, (float) y) - 0.5f)
                           + 0.08f * (random.next() - 0.5f);
            const auto channel = [] (juce::uint8 c, float factor) { return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt ((float) c * factor)); };
            // Blue follows k at 0.9 strength, slightly tinting brighter and darker spots; every
            // channel is clamped to 0..255.
            pixels.setPixelColour (x, y, juce::Colour (channel (base.getRed(), 1.0f + k), channel (base.getGreen(), 1.0f + k),
                                                       channel (base.getBlue(), 1.0f + 0.9f * k)));
        }
    }
}

void drawGlints (juce::Graphics& g, float w, float h, const FinishColours& f, StoneRandom& random)
{
    // Eight faint glints with random centres and radii of 60 to 180 units.
    for (int i = 0; i < 8; ++i)
    {
        const juce::Point<float> centre (random.next() * w, random.next() * h);
        const auto radius = random.between (60.0f, 180.0f);
        g.setGradientFill ({ f[3].withAlpha (0.05f), centre, juce::Colours::transparentBlack, centre.translated (radius, 0.0f), true });
        g.fillEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre));
    }
}

void drawBands (juce::Graphics& g, float w, float h, StoneRandom& random)
{
    const juce::Colour fills[] = { juce::Colour (170, 170, 178).withAlpha (0.07f), juce::Colour (120, 120, 128).withAlpha (0.035f),
                                   juce::Colours::black.withAlpha (0.28f), juce::Colour (170, 170, 178).withAlpha (0.07f) };
    // Each edge draws six values for two sine waves on a slope of 0.22 per unit, sampled every 8
    // units up to w + 8, so the last point passes the right edge.
    const auto wavyEdge = [w, &random] (float y0) {
        const auto f1 = random.between (0.004f, 0.02f), a1 = random.between (1.0f, 6.0f), p1 = random.between (0.0f, 6.28f);
        const auto f2 = random.between (0.02f, 0.07f), a2 = random.between (0.3f, 2.0f), p2 = random.between (0.0f, 6.28f);
        std::vector<juce::Point<float>> points;
        for (float x = 0.0f; x <= w + 8.0f; x += 8.0f)
            points.emplace_back (x, y0 + 0.22f * x + a1 * std::sin (f1 * x + p1) + a2 * std::sin (f2 * x + p2));
        return points;
    };

    int fillIndex = 0;
    // Bands lean down to the right, so they start above the face to cover its top right.
    for (auto y = -0.5f * h; y < 1.5f * h;)
    {
        const auto bandHeight = random.between (5.0f, 27.0f);
        // Moving y up by 0.22 · w / 2 makes each edge cross its nominal y at mid-width.
        const auto top = wavyEdge (y - 0.22f * w * 0.5f), bottom = wavyEdge (y + bandHeight - 0.22f * w * 0.5f);
        juce::Path band;
        // The band polygon runs along the top edge left to right, then back along the bottom edge
        // from right to left.
        band.startNewSubPath (top.front());
        for (const auto& point : top)
            band.lineTo (point);
        for (auto it = bottom.rbegin(); it != bottom.rend(); ++it)
            band.lineTo (*it);
        band.closeSubPath();
        // The fills cycle through four shades, so every fourth band is the dark one.
        g.setColour (fills[fillIndex++ % 4]);
        g.fillPath (band);

        // About 22% of bands get a light vein stroked along their top edge.
        if (random.next() < 0.22f)
        {
            juce::Path vein;
            vein.startNewSubPath (top.front());
            for (const auto& point : top)
                vein.lineTo (point);
            g.setColour (juce::Colour (225, 225, 232).withAlpha (random.between (0.08f, 0.18f)));
            g.strokePath (vein, juce::PathStrokeType (random.between (0.5f, 1.3f)));
        }
        y += bandHeight;
    }
}

// The four eddy centres are fixed fractions of the face and shared by the flow lines and the
// rings, so both line up.
std::array<juce::Point<float>, 4> eddiesFor (float w, float h)
{
    return { { { 0.24f * w, 0.5f * h }, { 0.62f * w, 0.35f * h }, { 0.88f * w, 0.75f * h }, { 0.45f * w, 0.95f * h } } };
}

void drawFlowLines (juce::Graphics& g, float w, float h, const FinishColours& f, StoneRandom& random)
{
    const auto eddies = eddiesFor (w, h);
    for (int line = 0; line < 170; ++line)
    {
        // 170 lines start on the left edge, each at the middle of its equal slice of the height.
        juce::Point<float> p (0.0f, h * ((float) line + 0.5f) / 170.0f);
        juce::Path path;
        path.startNewSubPath (p);
        for (int step = 0; step < 260; ++step)
        {
            // The base flow leans down at 0.22, the same slope as the bands.
            juce::Point<float> direction (1.0f, 0.22f);
            for (size_t e = 0; e < eddies.size(); ++e)
            {
                const auto d = p - eddies[e];
                // Each eddy adds a tangential push that falls off with squared distance, softened
                // by 900 so it stays finite at the centre; e.g. 30 units away the push is 2600 /
                // 1800 ≈ 1.44.
                const auto push = 2600.0f / (d.x * d.x + d.y * d.y + 900.0f);
                const auto sense = e % 2 == 0 ? 1.0f : -1.0f;
                // Dividing by the distance turns (-d.y, d.x) into a unit tangent; even eddies turn
                // one way, odd eddies the other.
                direction += juce::Point<float> (-d.y, d.x) * (push * sense / juce::jmax (1.0f, d.getDistanceFromOrigin()));
            }
            // Each of up to 260 steps moves exactly 3 units, and the line stops once it is more
            // than 10 units outside the face.
            p += direction * (3.0f / juce::jmax (0.001f, direction.getDistanceFromOrigin()));
            path.lineTo (p);
            if (p.x > w + 10.0f || p.y < -10.0f || p.y > h + 10.0f)
                break;
        }
        // Every third line takes f[4]; each line is stroked as a wide halo at 30% of its alpha and
        // then as a thin core.
        const auto colour = line % 3 == 2 ? f[4] : f[3];
        const auto alpha = random.between (0.08f, 0.18f);
        g.setColour (colour.withAlpha (alpha * 0.3f));
        g.strokePath (path, juce::PathStrokeType (1.8f));
        g.setColour (colour.withAlpha (alpha));
        g.strokePath (path, juce::PathStrokeType (0.6f));
    }
}

void drawEddyRings (juce::Graphics& g, float w, float h, const FinishColours& f)
{
    for (const auto& eddy : eddiesFor (w, h))
    {
        for (float r = 5.0f; r <= 77.0f; r += 6.0f)
        {
            // Rings every 6 units from 5 to 77 fade as they widen; e.g. r = 5 gives alpha
            // 0.121875.
            g.setColour (f[3].withAlpha ((1.0f - r / 80.0f) * 0.13f));
            g.drawEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (eddy), 0.6f);
        }
        g.setGradientFill ({ f[3].withAlpha (0.16f), eddy, juce::Colours::transparentBlack, eddy.translated (60.0f, 0.0f), true });
        g.fillEllipse (juce::Rectangle<float> (120.0f, 120.0f).withCentre (eddy));
    }
}

void drawDotGrid (juce::Graphics& g, float w, float h, const FinishColours& f)
{
    // A face 6 units tall or less gets no dots.
    if (h <= 6.0f)
        return;
    g.setColour (f[3].withAlpha (0.07f));
    // Rows lie 6 units apart with dots 14 apart, odd rows shifted by 7, for a staggered grid.
    for (int row = 0; (float) row * 6.0f < h; ++row)
        for (auto x = row % 2 == 1 ? 7.0f : 0.0f; x < w; x += 14.0f)
            g.fillEllipse (x - 0.5f, (float) row * 6.0f - 0.5f, 1.0f, 1.0f);
}
} // namespace

float plateChamferFor (int plateWidth)
{
    // The chamfer is in design units and depends only on the width in plate pixels.
    return plateWidth >= 120 ? 18.0f : 12.0f;
}

juce::RectangleList<int> plateOpaqueArea (juce::Rectangle<int> plate)
{
    // The outline is drawn at 0.8 units per plate unit, so its chamfer is that much shorter here.
    const auto corner = (int) std::ceil (0.8f * plateChamferFor (plate.getWidth())) + 1;
    juce::RectangleList<int> area;
    // Two overlapping rectangles form a cross that misses the cut corners; a plate too small for
    // both returns an empty list.
    if (plate.getWidth() > 2 * corner && plate.getHeight() > 2 * corner)
    {
        area.add (plate.reduced (corner, 1));
        area.add (plate.reduced (1, corner));
    }
    return area;
}

juce::Image renderStoneTexture (int pixelWidth, int pixelHeight, float unitsToPixels, float scale,
                                const FinishColours& colours, int seed)
{
    // An opaque RGB image at least 1x1, so a zero size still gives a valid image.
    juce::Image texture (juce::Image::RGB, juce::jmax (1, pixelWidth), juce::jmax (1, pixelHeight), false);
    StoneRandom random (seed);
    fillBaseColours (texture, scale, colours, random);

    juce::Graphics g (texture);
    // Later layers draw in design units; w and h are the pixel size divided back by unitsToPixels.
    g.addTransform (juce::AffineTransform::scale (unitsToPixels));
    const auto w = (float) texture.getWidth() / unitsToPixels, h = (float) texture.getHeight() / unitsToPixels;
    // Each layer takes its draws from random in this order, so the order is part of what a seed
    // produces.
    drawGlints (g, w, h, colours, random);
    drawBands (g, w, h, random);
    drawFlowLines (g, w, h, colours, random);
    drawEddyRings (g, w, h, colours);
    drawDotGrid (g, w, h, colours);
    return texture;
}

juce::Image renderPlate (int width, int height, float scale, Finish finish, int seed)
{
    // The image covers the plate plus the margin on every side, scaled to device pixels and
    // cleared to transparent.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float) (width + 2 * margin) * scale)),
                       juce::jmax (1, juce::roundToInt ((float) (height + 2 * margin) * scale)), true);
    juce::Graphics g (image);
    paintPlate (g, width, height, scale, finish, seed);
    return image;
}

void paintPlate (juce::Graphics& g, int width, int height, float scale, Finish finish, int seed)
{
    const auto& f = finishColours (finish);
    juce::Graphics::ScopedSaveState state (g);
    // A design unit is 0.8 plate pixels, so u and v below give the plate size in units and the
    // chamfer needs no conversion.
    const auto unitsToPixels = 0.8f * scale;
    g.addTransform (juce::AffineTransform::translation (40.0f, 40.0f).scaled (unitsToPixels));

    const auto u = (float) width / 0.8f, v = (float) height / 0.8f;
    const auto c = plateChamferFor (width);
    const auto outline = chamfered (0.0f, 0.0f, u, v, c);

    // A broad soft shadow under the whole outline, then a darker one from an inset outline moved
    // 14 units down.
    juce::DropShadow (juce::Colours::black.withAlpha (0.55f), 30, {}).drawForPath (g, outline);
    juce::DropShadow (juce::Colours::black.withAlpha (0.95f), 22, { 0, 14 }).drawForPath (g, chamfered (4.0f, 8.0f, u - 8.0f, v - 8.0f, c));

    juce::ColourGradient body (f[5], 0.0f, 0.0f, f[8], 0.35f * u, 1.4f * v, false);
    body.addColour (0.22, f[6]);
    body.addColour (0.7, f[7]);
    g.setGradientFill (body);
    g.fillPath (outline);
    {
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (outline);
        drawBevels (g, u, v, c, f);
    }
    {
        juce::Graphics::ScopedSaveState clip (g);
        // The texture and the lights are clipped to the face, 3 units in, with a chamfer one unit
        // smaller.
        g.reduceClipRegion (chamfered (3.0f, 3.0f, u - 6.0f, v - 6.0f, c - 1.0f));
        // The texture is rendered at the face's device-pixel size, so drawing it scales it by
        // about 1.
        const auto texture = renderStoneTexture (juce::roundToInt ((u - 6.0f) * unitsToPixels), juce::roundToInt ((v - 6.0f) * unitsToPixels),
                                                 unitsToPixels, scale, f, seed);
        g.drawImage (texture, { 3.0f, 3.0f, u - 6.0f, v - 6.0f });
        // The light's x, 0.3 · width, comes out at 24% of u, the face width in units.
        drawFaceLight (g, u, v, { 0.3f * (float) width, 6.4f }, finish, f);
    }

    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.strokePath (chamfered (3.5f, 3.5f, u - 7.0f, v - 7.0f, c - 1.0f), juce::PathStrokeType (1.0f));
    g.setColour (f[3].withAlpha (0.22f));
    g.drawLine (c + 3.0f, 4.5f, u - 3.0f - c, 4.5f, 1.0f);

    // The screws sit 14 units in from each corner; the index also sets each socket's turn.
    const juce::Point<float> screws[] = { { 14.0f, 14.0f }, { u - 14.0f, 14.0f }, { 14.0f, v - 14.0f }, { u - 14.0f, v - 14.0f } };
    for (int i = 0; i < 4; ++i)
        drawScrew (g, screws[i], i, f);
}

void drawPlate (juce::Graphics& g, PlateImage& cache, juce::Rectangle<int> plate, const DevicePlacement& placement,
                float renderScale, Finish finish, int seed)
{
    // The scale is compared with a 0.001 tolerance, so tiny float differences do not cause a
    // re-render.
    if (! cache.image.isValid() || cache.width != plate.getWidth() || cache.height != plate.getHeight()
        || std::abs (cache.scale - renderScale) > 0.001f || cache.finish != finish || cache.seed != seed)
    {
        cache.image = renderPlate (plate.getWidth(), plate.getHeight(), renderScale, finish, seed);
        cache.width = plate.getWidth();
        cache.height = plate.getHeight();
        cache.scale = renderScale;
        cache.finish = finish;
        cache.seed = seed;
    }
    // The image is placed a margin up and left of the plate, so the plate body lands on `plate`.
    drawLayer (g, placement, cache.image, cache.scale, plate.getPosition().toFloat() - juce::Point<float> ((float) margin, (float) margin));
}

void drawPlate (juce::Graphics& g, PlateImage& cache, juce::Rectangle<int> plate, juce::Component& component, Finish finish, int seed)
{
    drawPlate (g, cache, plate, devicePlacementFor (g, component), renderScaleFor (g, component, 0.5f, 4.0f), finish, seed);
}
} // namespace strake::umbra
