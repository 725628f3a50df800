/*
 * Paints a pearl-faced dial knob as a stack of layers, back to front: optional tick dots, shadows,
 * the metal side, the face, the grip flat along the pointer, the rim and the pointer.
 * drawPearlDial first snaps the centre and radius to physical pixels and derives the side height
 * from the radius. Every helper takes those snapped values plus an angle in radians, where 0
 * points straight up and positive angles turn clockwise on screen.
 */
#include "strake/umbra/PearlDial.h"

#include "strake/umbra/ShadowCache.h"

#include <cmath>

namespace strake::umbra
{
namespace
{
juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
{
    // At angle 0 this gives the point straight above the centre; π/2 gives the point to its right.
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

juce::Rectangle<float> disc (juce::Point<float> centre, float diameter)
{
    return juce::Rectangle<float> (diameter, diameter).withCentre (centre);
}

void drawTicks (juce::Graphics& g, juce::Point<float> centre, float r, float height)
{
    const auto tickCentre = centre.translated (0.0f, height * 0.5f);
    // Draws 11 dots spaced 27° apart, covering 270° from -135° to +135°; i of 0, 5 and 10 (both
    // ends and the top) are the larger major dots. They are centred half the side height lower, on
    // a circle of 1.37 r.
    for (int i = 0; i <= 10; ++i)
    {
        const auto major = i % 5 == 0;
        const auto angle = juce::degreesToRadians (-135.0f + (float) i * 27.0f);
        g.setColour (juce::Colour (0xFFEEEEF2).withAlpha (major ? 0.85f : 0.38f));
        g.fillEllipse (disc (onCircle (tickCentre, 1.37f * r, angle), major ? 3.6f : 2.2f));
    }
}

void drawShadows (juce::Graphics& g, juce::Point<float> c, float r, float height)
{
    juce::Path cast;
    cast.addEllipse (disc (c.translated (0.22f * r, 0.42f * r + height), 1.0f).withSizeKeepingCentre (2.1f * r, 1.9f * r));
    // The cast shadow is an ellipse of 2.1 r by 1.9 r, pushed right and down; its integer argument
    // is 0.4 r rounded, and at least 2.
    drawCachedShadow (g, cast, juce::Colours::black.withAlpha (0.7f), juce::jmax (juce::roundToInt (0.4f * r), 2), {}, "knob");

    struct Contact
    {
        float alpha, grow, dx, dy;
    };
    // Three contact shadows, each smaller and darker than the last, sit just under the lowered
    // base to darken where the knob meets the plate.
    for (const auto& contact : { Contact { 0.22f, 3.6f, 0.4f, 1.2f }, Contact { 0.32f, 2.0f, 0.4f, 0.9f },
                                 Contact { 0.55f, 0.6f, 0.3f, 0.6f } })
    {
        g.setColour (juce::Colours::black.withAlpha (contact.alpha));
        g.fillEllipse (disc (c.translated (contact.dx, height + contact.dy), 2.0f * r + contact.grow));
    }
}

void drawSide (juce::Graphics& g, juce::Point<float> c, float r, float height)
{
    const auto lowered = disc (c.translated (0.0f, height), 2.0f * r);
    juce::Path side;
    side.addEllipse (lowered);
    // The lowered disc plus the rectangle down from the centre form the knob's wall; non-zero
    // winding fills their overlap solidly, and the face drawn later covers the top half.
    side.addRectangle (c.x - r, c.y, 2.0f * r, height);
    side.setUsingNonZeroWinding (true);

    // The metal runs from light on the left to dark on the right across the knob's width.
    juce::ColourGradient metal (juce::Colour (0xFFD8D8DC), c.x - r, 0.0f, juce::Colour (0xFF3E3E44), c.x + r, 0.0f, false);
    metal.addColour (0.3, juce::Colour (0xFFA4A4AA));
    metal.addColour (0.75, juce::Colour (0xFF5E5E64));
    g.setGradientFill (metal);
    g.fillPath (side);

    // The vertical darkening shows only below the face, on the wall's lower rim.
    g.setGradientFill ({ juce::Colours::transparentBlack, 0.0f, lowered.getY(),
                         juce::Colour (10, 10, 14).withAlpha (0.45f), 0.0f, lowered.getBottom(), false });
    g.fillEllipse (lowered);
}

// The grip flat: the band of the face along the pointer, 0.72 r wide, drawn with the pointer upright.
void drawGripFlat (juce::Graphics& g, juce::Point<float> c, float r, float angle)
{
    const auto face = disc (c, 2.0f * r);
    const auto a = 0.36f * r;
    const auto h = std::sqrt (juce::jmax (r * r - a * a, 0.0f));
    // a is half the band's width and h is half its chord length; phi is the arc angle where the
    // band's sides meet the circle. For example, a = 0.36 r gives phi ≈ 0.37 rad.
    const auto phi = std::asin (a / r);
    const auto rotation = juce::AffineTransform::rotation (angle).translated (c);

    juce::Path band;
    band.startNewSubPath (-a, -h);
    band.lineTo (-a, h);
    // Arc angles are measured clockwise from 12 o'clock, so π + phi to π − phi runs along the
    // bottom from (−a, h) to (a, h), and phi to −phi runs across the top.
    band.addCentredArc (0.0f, 0.0f, r, r, 0.0f, juce::MathConstants<float>::pi + phi, juce::MathConstants<float>::pi - phi);
    band.lineTo (a, -h);
    band.addCentredArc (0.0f, 0.0f, r, r, 0.0f, phi, -phi);
    band.closeSubPath();
    band.applyTransform (rotation);

    {
        juce::Graphics::ScopedSaveState state (g);
        juce::Path faceDisc;
        faceDisc.addEllipse (face);
        g.reduceClipRegion (faceDisc);
        // Inside the face, soft dark strips 0.14 r wide fade outward from both sides of the band,
        // making the flat look recessed.
        for (const auto side : { -1.0f, 1.0f })
        {
            const auto edge = juce::Point<float> (side * a, 0.0f).transformedBy (rotation);
            const auto out = juce::Point<float> (side * (a + 0.14f * r), 0.0f).transformedBy (rotation);
            juce::Path strip;
            strip.addRectangle (side < 0.0f ? -a - 0.14f * r : a, -r, 0.14f * r, 2.0f * r);
            strip.applyTransform (rotation);
            g.setGradientFill ({ juce::Colour (54, 54, 64).withAlpha (0.28f), edge, juce::Colour (44, 44, 54).withAlpha (0.0f), out, false });
            g.fillPath (strip);
        }
    }

    g.setColour (juce::Colour (36, 36, 44).withAlpha (0.45f));
    g.strokePath (band, juce::PathStrokeType (1.2f));

    juce::Graphics::ScopedSaveState state (g);
    // Each of the three fills below covers the whole face rectangle but shows only within the
    // band. Their light points are not rotated, so the highlight stays fixed while the band turns.
    g.reduceClipRegion (band);
    juce::ColourGradient pearl (juce::Colours::white, c.translated (-0.4f * r, -0.45f * r),
                                juce::Colour (0xFFC6C6CC), c.translated (0.8f * r, 0.8f * r), true);
    pearl.addColour (0.45, juce::Colour (0xFFF1F1F4));
    g.setGradientFill (pearl);
    g.fillRect (face);

    juce::ColourGradient sheen (juce::Colours::transparentWhite, face.getTopLeft(),
                                juce::Colour (0xFFD2D4DA).withAlpha (0.26f), face.getBottomRight(), false);
    sheen.addColour (0.35, juce::Colour (0xFFD9D9DF).withAlpha (0.3f));
    sheen.addColour (0.55, juce::Colours::transparentWhite);
    sheen.addColour (0.8, juce::Colour (0xFFD2D4DA).withAlpha (0.26f));
    g.setGradientFill (sheen);
    g.fillRect (face);

    const auto spot = c.translated (-0.3f * r, -0.4f * r);
    g.setGradientFill ({ juce::Colours::white.withAlpha (0.95f), spot, juce::Colours::transparentWhite, spot.translated (0.55f * r, 0.0f), true });
    g.fillRect (face);

    g.setColour (juce::Colours::white.withAlpha (0.7f));
    // Thin white lines mark both long edges of the band.
    for (const auto side : { -1.0f, 1.0f })
        g.drawLine (juce::Line<float> (juce::Point<float> (side * a, -h).transformedBy (rotation),
                                       juce::Point<float> (side * a, h).transformedBy (rotation)), 1.0f);
}

void drawPointer (juce::Graphics& g, juce::Point<float> c, float r, float angle)
{
    // The pointer is 11 % of the radius wide, at least 2.4, and runs from 0.14 r out to 2.6 units
    // inside the rim.
    const auto w = juce::jmax (0.11f * r, 2.4f);
    const juce::Line<float> pointer (onCircle (c, 0.14f * r, angle), onCircle (c, r - 2.6f, angle));
    juce::Path line;
    line.addLineSegment (pointer, 0.0f);
    g.setColour (juce::Colour (20, 20, 26).withAlpha (0.25f));
    // A wider, translucent stroke under the black one gives the pointer a soft outline.
    g.strokePath (line, juce::PathStrokeType (w + 1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (juce::Colour (0xFF0C0C0E));
    g.strokePath (line, juce::PathStrokeType (w, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // Left of the pointer as seen upright: a quarter turn anticlockwise from its direction.
    const auto offset = w * 0.5f + 0.9f;
    // At angle 0 this is (−offset, 0), to the left; at π/2 it is (0, −offset), above the pointer.
    const auto side = juce::Point<float> (-std::cos (angle), -std::sin (angle)) * offset;
    g.setColour (juce::Colours::white.withAlpha (0.6f));
    g.drawLine (juce::Line<float> (onCircle (c, 0.16f * r, angle) + side, onCircle (c, r - 3.6f, angle) + side), 0.7f);
}
} // namespace

void drawPearlDial (juce::Graphics& g, juce::Point<float> centre, float radius, float angle, float hover, bool ticks)
{
    // Whole physical pixels keep the rim and the shadows crisp at every interface size.
    const auto scale = juce::jmax (g.getInternalContext().getPhysicalPixelScaleFactor(), 0.25f);
    // Example at scale 2: a centre x of 10.3 becomes 20.6, rounds to 21 and gives 10.5; a radius
    // of 20.2 becomes 40.4 and gives 20. The 0.25 floor on the scale avoids dividing by zero, and
    // the radius is kept at one physical pixel or more.
    const juce::Point<float> c (std::round (centre.x * scale) / scale, std::round (centre.y * scale) / scale);
    const auto r = juce::jmax (std::round (radius * scale), 1.0f) / scale;
    // The side height is 16 % of the radius but at least 3, so r = 20 gives 3.2.
    const auto height = juce::jmax (0.16f * r, 3.0f);

    // The ticks go down first, so the shadows and knob body are drawn over them.
    if (ticks)
        drawTicks (g, c, r, height);
    drawShadows (g, c, r, height);
    drawSide (g, c, r, height);

    juce::ColourGradient faceLight (juce::Colour (0xFFFBFBFC), c.translated (-0.35f * r, -0.4f * r),
                                    juce::Colour (0xFFC2C2C8), c.translated (0.7f * r, 0.7f * r), true);
    faceLight.addColour (0.6, juce::Colour (0xFFE4E4E8));
    g.setGradientFill (faceLight);
    g.fillEllipse (disc (c, 2.0f * r));

    drawGripFlat (g, c, r, angle);

    // The rim darkens as hover rises, from an alpha of 0.45 at hover 0 to 0.6 at hover 1;
    // shrinking the disc by 0.5 keeps the one-unit stroke inside the face.
    g.setColour (juce::Colour (40, 40, 48).withAlpha (0.45f + 0.15f * hover));
    g.drawEllipse (disc (c, 2.0f * r).reduced (0.5f), 1.0f);

    drawPointer (g, c, r, angle);
}
} // namespace strake::umbra
