#pragma once
// Ready-made animations for UI elements: fades, zooms, slides, half-turns and a number counting
// up on a label. Each effect puts the element into its starting pose at once (when it has one)
// and returns the tween that takes it to its end pose; the caller decides when it plays (usually
// by putting it into a sequence) and what happens when it ends. Nothing is activated,
// deactivated or called back here.

#include <string>

#include "engine/core/math.h"
#include "engine/tween/tween.h"

namespace engine {
class SceneObject;
class Image;
class Text;
}  // namespace engine

class UIEffector {
public:
    using Ease = engine::Ease;
    using Tween = engine::Tween;
    using Sequence = engine::Sequence;
    using SceneObject = engine::SceneObject;

    /// Fades in every image, then every label, on `element` and its active descendants, all
    /// together (a sequence as long as `duration`).
    static Sequence FadeInElement(SceneObject& element, float duration, Ease ease);
    /// Fades out the same set, plus the element's own image and label even when the search
    /// does not reach them (an inactive element).
    static Sequence FadeOutElement(SceneObject& element, float duration, Ease ease);
    /// Sets the alpha to 0 now and fades back to the alpha the image had before this call.
    static Tween FadeInImage(engine::Image& image, float duration, Ease ease);
    static Tween FadeInText(engine::Text& text, float duration, Ease ease);
    /// Fades the alpha to 0 (colour channels read now).
    static Tween FadeOutImage(engine::Image& image, float duration, Ease ease);
    static Tween FadeOutText(engine::Text& text, float duration, Ease ease);

    /// Local scale 0 now, then up to 1 (or to `scale`).
    static Tween ZoomInElement(SceneObject& element, float duration, Ease ease);
    static Tween ZoomInElement(SceneObject& element, float duration, const engine::Vector3& scale, Ease ease);
    /// Local scale 1 now, then down to 0.
    static Tween ZoomOutElement(SceneObject& element, float duration, Ease ease);
    /// One axis of the local scale: the "In" forms set it to 0 now and grow it to 1; the "Out"
    /// forms shrink it to 0 from where it is.
    static Tween ZoomInYElement(SceneObject& element, float duration, Ease ease);
    static Tween ZoomOutYElement(SceneObject& element, float duration, Ease ease);
    static Tween ZoomInXElement(SceneObject& element, float duration, Ease ease);
    static Tween ZoomOutXElement(SceneObject& element, float duration, Ease ease);

    /// Displaces the anchored position by `offset` (canvas units) now and slides back: Up comes
    /// from below, Down from above, Right from the left, Left from the right.
    static Tween SlideInUpElement(SceneObject& element, float offset, float duration, Ease ease);
    static Tween SlideInDownElement(SceneObject& element, float offset, float duration, Ease ease);
    static Tween SlideInRightElement(SceneObject& element, float offset, float duration, Ease ease);
    static Tween SlideInLeftElement(SceneObject& element, float offset, float duration, Ease ease);
    /// Slides away by `offset` from where the element is now, in the direction named.
    static Tween SlideOutUpElement(SceneObject& element, float offset, float duration, Ease ease);
    static Tween SlideOutDownElement(SceneObject& element, float offset, float duration, Ease ease);
    static Tween SlideOutRightElement(SceneObject& element, float offset, float duration, Ease ease);
    static Tween SlideOutLeftElement(SceneObject& element, float offset, float duration, Ease ease);

    /// Turns the element upside down now (Z = 180°) and back upright: clockwise (Right) or
    /// counter-clockwise (Left).
    static Tween RotateInRightElement(SceneObject& element, float duration, Ease ease);
    static Tween RotateInLeftElement(SceneObject& element, float duration, Ease ease);
    /// Half a turn from the rotation now: clockwise (Right) or counter-clockwise (Left).
    static Tween RotateOutRightElement(SceneObject& element, float duration, Ease ease);
    static Tween RotateOutLeftElement(SceneObject& element, float duration, Ease ease);

    /// Counts on `text` from `beginScore` (0 when not given) to `endScore`; the label shows the
    /// start at once. With a `format` the number replaces its "{0}" placeholder.
    static Tween IncrementScore(engine::Text& text, int endScore, float duration, Ease ease);
    static Tween IncrementScore(engine::Text& text, int endScore, const std::string& format, float duration, Ease ease);
    static Tween IncrementScore(engine::Text& text, int beginScore, int endScore, float duration, Ease ease);
    static Tween IncrementScore(engine::Text& text, int beginScore, int endScore, const std::string& format,
                                float duration, Ease ease);

    /// `format` with its placeholders for argument 0 ("{0}", also "{0,width}" and "{0:specifier}")
    /// replaced by `value`. A width pads (right-aligned when positive, left when negative); a
    /// format specifier has no effect on text. "{{" and "}}" are literal braces; anything else that is
    /// not a well-formed placeholder for argument 0 stays as written.
    static std::string FormatText(const std::string& format, const std::string& value);
};
