/*
 * Builds the header's icons as stroked, open paths on the 24 x 24 grid. Most icons are straight
 * polylines, with curves and ellipses where needed. The two local helpers turn a list of points
 * into one subpath. Icons with several strokes add more subpaths to one path, and redo mirrors
 * undo instead of drawing its own.
 */
#include "strake/editor/HeaderIcons.h"

#include <initializer_list>

namespace strake
{
namespace
{
void addPolyline (juce::Path& path, std::initializer_list<juce::Point<float>> points)
{
    // The first point starts a new subpath and each later point is joined to it by a straight
    // line, so the list needs at least one point.
    auto point = points.begin();
    path.startNewSubPath (*point);
    while (++point != points.end())
        path.lineTo (*point);
}

juce::Path polyline (std::initializer_list<juce::Point<float>> points)
{
    juce::Path path;
    addPolyline (path, points);
    return path;
}
} // namespace

juce::Path previousIcon()
{
    return polyline ({ { 15, 5 }, { 8, 12 }, { 15, 19 } });
}

juce::Path nextIcon()
{
    return polyline ({ { 9, 5 }, { 16, 12 }, { 9, 19 } });
}

juce::Path saveIcon()
{
    juce::Path path;
    addPolyline (path, { { 12, 4 }, { 12, 15 } });
    addPolyline (path, { { 7.5f, 10.5f }, { 12, 15 }, { 16.5f, 10.5f } });
    addPolyline (path, { { 4.5f, 15.5f }, { 4.5f, 19.5f }, { 19.5f, 19.5f }, { 19.5f, 15.5f } });
    return path;
}

juce::Path undoIcon()
{
    auto path = polyline ({ { 9, 5 }, { 4, 10 }, { 9, 15 } });
    // The arrow head and the shaft are separate subpaths that meet at (4, 10).
    path.startNewSubPath (4, 10);
    path.lineTo (14, 10);
    path.cubicTo (18, 10, 20.5f, 12.5f, 20.5f, 15);
    path.cubicTo (20.5f, 17.5f, 18, 20, 14, 20);
    path.lineTo (11, 20);
    return path;
}

juce::Path redoIcon()
{
    auto path = undoIcon();
    // Mirrors x about the grid's centre (x becomes 24 - x), so the head's tip moves from x 4 to x
    // 20.
    path.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (24.0f, 0.0f));
    return path;
}

juce::Path copyIcon()
{
    juce::Path path;
    addPolyline (path, { { 4, 12 }, { 19, 12 } });
    addPolyline (path, { { 14, 7 }, { 19, 12 }, { 14, 17 } });
    return path;
}

juce::Path settingsIcon()
{
    juce::Path path;
    // There are three horizontal lines, and the ellipses below are centred on them at x 15, 8 and
    // 13.
    for (auto y : { 7.0f, 12.0f, 17.0f })
        addPolyline (path, { { 4, y }, { 20, y } });
    path.addEllipse (13, 5, 4, 4);
    path.addEllipse (6, 10, 4, 4);
    path.addEllipse (11, 15, 4, 4);
    return path;
}

juce::Path chevronDownIcon()
{
    return polyline ({ { 6, 9 }, { 12, 15 }, { 18, 9 } });
}
} // namespace strake
