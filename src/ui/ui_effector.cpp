/*
 * Builds UI animations as tweens on a scene element and returns them to the caller. The public
 * methods are mostly thin wrappers that choose an axis, sign, direction or start value and pass it
 * to a shared helper in an unnamed namespace. Where an effect has a starting pose, the helper
 * writes it to the element during the call, and the returned tween moves from there to an end
 * value worked out in the same call. So the element's state at call time matters, and the order in
 * which effects are created matters as well as the order in which they play. The counting effect
 * also keeps a small shared object alive inside its tween.
 */
#include "ui/ui_effector.h"

#include <cstdlib>
#include <memory>

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"

using engine::Color;
using engine::Image;
using engine::RectTransform;
using engine::Text;
using engine::Vector3;

namespace {

// Tweens come from the world that holds the element, so delays, counters and sequences made here
// belong to that same world.
engine::Tweens& TweensOf(engine::SceneObject& o) { return o.GetWorld().Get<engine::Tweens>(); }

// Slides and turns need the element's layout box. Without one the effect moves nothing but keeps
// its length, so that a sequence built around it keeps its timing.
RectTransform* RectOf(engine::SceneObject& element, float duration, const char* effect, engine::Tween& stand_in) {
    if (auto* rt = element.GetComponent<RectTransform>()) return rt;
    engine::Log::Error("UIEffector::{}: '{}' has no RectTransform; nothing moves", effect, element.Name());
    stand_in = TweensOf(element).DelayedCall(duration, nullptr);
    return nullptr;
}

// The target is the alpha found at call time. A second fade-in made while the first still holds
// the graphic at 0 would read 0 as its target and leave it invisible.
UIEffector::Tween FadeIn(engine::Graphic& g, float duration, engine::Ease ease) {
    const float alpha = g.color.a;
    g.color.a = 0;  // invisible from now on, even if the tween plays later
    // Copied after the alpha was cleared, so the saved alpha has to be put back into the end
    // colour, or the tween would run from 0 to 0.
    Color end = g.color;
    end.a = alpha;
    return engine::TweenColor(g, end, duration).SetEase(ease);
}

// Unlike the fade-in, this leaves the graphic untouched until the tween plays, so it can wait in a
// sequence without a visible jump.
UIEffector::Tween FadeOut(engine::Graphic& g, float duration, engine::Ease ease) {
    Color end = g.color;
    end.a = 0;
    return engine::TweenColor(g, end, duration).SetEase(ease);
}

// Both offsets are relative to the position at call time, on axis 0 (x) or 1 (y). With y at 100
// and an offset of 50, sliding in upwards passes -50 and 0: y becomes 50 now and the tween ends at
// 100. Sliding out downwards passes 0 and -50: y stays at 100 and the tween ends at 50.
UIEffector::Tween Slide(engine::SceneObject& element, int axis, float startOffset, float endOffset, float duration,
                        engine::Ease ease, const char* effect) {
    UIEffector::Tween t;
    RectTransform* rt = RectOf(element, duration, effect, t);
    if (!rt) return t;
    // Read before the displacement below. A slide created while an earlier one still holds the
    // element off its place takes that displaced spot as its base.
    const float at = rt->anchoredPosition[axis];
    rt->anchoredPosition[axis] = at + startOffset;
    t = axis == 0 ? engine::TweenAnchorPosX(*rt, at + endOffset, duration) : engine::TweenAnchorPosY(*rt, at + endOffset, duration);
    return t.SetEase(ease);
}

// The number as the label shows it: plain decimal digits, a minus sign for negatives.
struct Counter {
    // Looked up again on each Show, so a label that no longer resolves skips the text update while
    // the count goes on.
    engine::Ref<Text> label;
    std::string format;
    // Tells plain digits apart from a format that has no placeholder: the latter is shown as
    // written, without the number.
    bool hasFormat = false;
    int count = 0;

    void Show() const {
        Text* t = label.Get();
        if (!t) return;
        const std::string digits = std::to_string(count);
        t->text = hasFormat ? UIEffector::FormatText(format, digits) : digits;
    }
};

// A null format means plain digits. The format is copied into the counter, so the caller's string
// need not outlive this call, although the tween uses it on later frames.
UIEffector::Tween Count(Text& text, int begin, int end, const std::string* format, float duration, engine::Ease ease) {
    // Both lambdas below hold this pointer, which keeps the counter alive as long as the tween
    // keeps them.
    auto counter = std::make_shared<Counter>();
    counter->label = &text;
    counter->hasFormat = format != nullptr;
    if (format) counter->format = *format;
    counter->count = begin;
    counter->Show();
    // The tween reads its current value from the counter, not from the label, because formatted
    // text such as "Score: 12" can't simply be read back as a number.
    return TweensOf(text.Object())
        .To<int>([counter] { return counter->count; },
                 [counter](int v) {
                     counter->count = v;
                     counter->Show();
                 },
                 end, duration)
        .SetTarget(text)
        .SetEase(ease);
}

}  // namespace

// Every fade is inserted at time 0, so they run side by side instead of one after another. The
// graphics turn invisible during this call, before the sequence plays. With no image or label
// found, the sequence stays empty and does not last for the given duration.
UIEffector::Sequence UIEffector::FadeInElement(SceneObject& element, float duration, Ease ease) {
    Sequence s = TweensOf(element).CreateSequence();
    for (Image* i : element.GetComponentsInChildren<Image>()) s.Insert(0, FadeInImage(*i, duration, ease));
    for (Text* t : element.GetComponentsInChildren<Text>()) s.Insert(0, FadeInText(*t, duration, ease));
    return s;
}

UIEffector::Sequence UIEffector::FadeOutElement(SceneObject& element, float duration, Ease ease) {
    Sequence s = TweensOf(element).CreateSequence();
    for (Image* i : element.GetComponentsInChildren<Image>()) s.Insert(0, FadeOutImage(*i, duration, ease));
    for (Text* t : element.GetComponentsInChildren<Text>()) s.Insert(0, FadeOutText(*t, duration, ease));
    // The search skips everything when the element itself is inactive: its own image and label
    // are faded in any case.
    if (Image* own = element.GetComponent<Image>()) s.Insert(0, FadeOutImage(*own, duration, ease));
    if (Text* own = element.GetComponent<Text>()) s.Insert(0, FadeOutText(*own, duration, ease));
    return s;
}

UIEffector::Tween UIEffector::FadeInImage(Image& image, float duration, Ease ease) { return FadeIn(image, duration, ease); }
UIEffector::Tween UIEffector::FadeInText(Text& text, float duration, Ease ease) { return FadeIn(text, duration, ease); }
UIEffector::Tween UIEffector::FadeOutImage(Image& image, float duration, Ease ease) { return FadeOut(image, duration, ease); }
UIEffector::Tween UIEffector::FadeOutText(Text& text, float duration, Ease ease) { return FadeOut(text, duration, ease); }

UIEffector::Tween UIEffector::ZoomInElement(SceneObject& element, float duration, Ease ease) {
    return ZoomInElement(element, duration, Vector3(1, 1, 1), ease);
}

// The scale the element had is overwritten and not remembered. An element laid out at 1.2 must
// pass that as the target, since the shorter overload ends at 1.
UIEffector::Tween UIEffector::ZoomInElement(SceneObject& element, float duration, const Vector3& scale, Ease ease) {
    element.GetTransform().SetLocalScale({0, 0, 0});
    return engine::TweenLocalScale(element.GetTransform(), scale, duration).SetEase(ease);
}

// Starts from exactly 1, so an element at another scale snaps to it at once. The single-axis forms
// shrink from the present scale instead.
UIEffector::Tween UIEffector::ZoomOutElement(SceneObject& element, float duration, Ease ease) {
    element.GetTransform().SetLocalScale({1, 1, 1});
    return engine::TweenLocalScale(element.GetTransform(), {0, 0, 0}, duration).SetEase(ease);
}

namespace {
// The axis is 0 for x and 1 for y; the other components keep their values. Growing y on a scale of
// (2, 2, 1) sets (2, 0, 1) now and ends at (2, 1, 1).
UIEffector::Tween ZoomAxis(engine::SceneObject& element, int axis, bool in, float duration, engine::Ease ease) {
    engine::Transform& t = element.GetTransform();
    if (in) {
        Vector3 s = t.LocalScale();
        s[axis] = 0;
        t.SetLocalScale(s);
    }
    return engine::TweenLocalScaleAxis(t, axis, in ? 1.0f : 0.0f, duration).SetEase(ease);
}
}  // namespace

UIEffector::Tween UIEffector::ZoomInYElement(SceneObject& element, float duration, Ease ease) {
    return ZoomAxis(element, 1, true, duration, ease);
}
UIEffector::Tween UIEffector::ZoomOutYElement(SceneObject& element, float duration, Ease ease) {
    return ZoomAxis(element, 1, false, duration, ease);
}
UIEffector::Tween UIEffector::ZoomInXElement(SceneObject& element, float duration, Ease ease) {
    return ZoomAxis(element, 0, true, duration, ease);
}
UIEffector::Tween UIEffector::ZoomOutXElement(SceneObject& element, float duration, Ease ease) {
    return ZoomAxis(element, 0, false, duration, ease);
}

// The name gives the direction of travel, so the starting offset has the opposite sign: up begins
// below, at minus the offset. A negative offset reverses the direction.
UIEffector::Tween UIEffector::SlideInUpElement(SceneObject& element, float offset, float duration, Ease ease) {
    return Slide(element, 1, -offset, 0, duration, ease, "SlideInUpElement");
}
UIEffector::Tween UIEffector::SlideInDownElement(SceneObject& element, float offset, float duration, Ease ease) {
    return Slide(element, 1, offset, 0, duration, ease, "SlideInDownElement");
}
UIEffector::Tween UIEffector::SlideInRightElement(SceneObject& element, float offset, float duration, Ease ease) {
    return Slide(element, 0, -offset, 0, duration, ease, "SlideInRightElement");
}
UIEffector::Tween UIEffector::SlideInLeftElement(SceneObject& element, float offset, float duration, Ease ease) {
    return Slide(element, 0, offset, 0, duration, ease, "SlideInLeftElement");
}
// The outward forms put the signed offset in the end argument and 0 in the start argument, so
// nothing moves until the tween plays.
UIEffector::Tween UIEffector::SlideOutUpElement(SceneObject& element, float offset, float duration, Ease ease) {
    return Slide(element, 1, 0, offset, duration, ease, "SlideOutUpElement");
}
UIEffector::Tween UIEffector::SlideOutDownElement(SceneObject& element, float offset, float duration, Ease ease) {
    return Slide(element, 1, 0, -offset, duration, ease, "SlideOutDownElement");
}
UIEffector::Tween UIEffector::SlideOutRightElement(SceneObject& element, float offset, float duration, Ease ease) {
    return Slide(element, 0, 0, offset, duration, ease, "SlideOutRightElement");
}
UIEffector::Tween UIEffector::SlideOutLeftElement(SceneObject& element, float offset, float duration, Ease ease) {
    return Slide(element, 0, 0, -offset, duration, ease, "SlideOutLeftElement");
}

namespace {
// Half-turns act on the world rotation, about the Z axis the screen looks along.
UIEffector::Tween Rotate(engine::SceneObject& element, bool in, float zTurn, engine::RotateMode mode, float duration,
                         engine::Ease ease, const char* effect) {
    UIEffector::Tween t;
    if (!RectOf(element, duration, effect, t)) return t;
    engine::Transform& tr = element.GetTransform();
    const Vector3 e = tr.EulerAngles();
    Vector3 end;
    if (in) {
        tr.SetEulerAngles({e.x, e.y, 180});  // upside down from now on
        // The end has x and y at 0, so any tilt kept in the starting pose is levelled out along
        // with the turn.
        end = {0, 0, zTurn};
    } else {
        // Relative to the present angle: from z = 30, a right turn aims at -150 and a left turn at
        // 210.
        end = {e.x, e.y, e.z + zTurn};
    }
    return engine::TweenRotation(tr, end, duration, mode).SetEase(ease);
}
}  // namespace

UIEffector::Tween UIEffector::RotateInRightElement(SceneObject& element, float duration, Ease ease) {
    return Rotate(element, true, 0, engine::RotateMode::Folded, duration, ease, "RotateInRightElement");
}
// 360 is the same upright pose as 0, but counting up from 180 turns the other way than counting
// down. The mode lets the end value stand as 360.
UIEffector::Tween UIEffector::RotateInLeftElement(SceneObject& element, float duration, Ease ease) {
    return Rotate(element, true, 360, engine::RotateMode::Beyond360, duration, ease, "RotateInLeftElement");
}
UIEffector::Tween UIEffector::RotateOutRightElement(SceneObject& element, float duration, Ease ease) {
    return Rotate(element, false, -180, engine::RotateMode::Folded, duration, ease, "RotateOutRightElement");
}
UIEffector::Tween UIEffector::RotateOutLeftElement(SceneObject& element, float duration, Ease ease) {
    return Rotate(element, false, 180, engine::RotateMode::Folded, duration, ease, "RotateOutLeftElement");
}

UIEffector::Tween UIEffector::IncrementScore(Text& text, int endScore, float duration, Ease ease) {
    return Count(text, 0, endScore, nullptr, duration, ease);
}
UIEffector::Tween UIEffector::IncrementScore(Text& text, int endScore, const std::string& format, float duration,
                                             Ease ease) {
    return Count(text, 0, endScore, &format, duration, ease);
}
UIEffector::Tween UIEffector::IncrementScore(Text& text, int beginScore, int endScore, float duration, Ease ease) {
    return Count(text, beginScore, endScore, nullptr, duration, ease);
}
UIEffector::Tween UIEffector::IncrementScore(Text& text, int beginScore, int endScore, const std::string& format,
                                             float duration, Ease ease) {
    return Count(text, beginScore, endScore, &format, duration, ease);
}

// Makes a single pass from left to right. The inserted value goes straight to the output and is
// not scanned again, so braces inside it stay as they are.
std::string UIEffector::FormatText(const std::string& format, const std::string& value) {
    std::string out;
    out.reserve(format.size() + value.size());
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // Doubled braces are tested before placeholders, so "{{0}}" gives the literal text "{0}"
        // and not the value.
        if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c) {
            out += c;  // "{{" or "}}"
            ++i;
            continue;
        }
        if (c != '{') {
            out += c;
            continue;
        }
        // {index[,width][:specifier]}
        const size_t close = format.find('}', i);
        size_t j = i + 1;
        while (j < format.size() && format[j] == ' ') ++j;
        // A rejected brace is copied alone and scanning resumes right after it, so in "{a{0}" the
        // inner placeholder is still replaced. Testing j against close first also keeps the index
        // in range.
        if (close == std::string::npos || j >= close || format[j] != '0') {
            out += c;
            continue;
        }
        ++j;
        while (j < close && format[j] == ' ') ++j;
        int width = 0;
        bool ok = true;
        if (j < close && format[j] == ',') {
            char* end = nullptr;
            const long w = std::strtol(format.c_str() + j + 1, &end, 10);
            const size_t after = size_t(end - format.c_str());
            // When no number could be read, strtol leaves its end pointer at the start, just past
            // the comma, and the placeholder is refused.
            ok = after > j + 1 && after <= close;
            // The limit keeps the conversion to int and the later abs within range, and caps the
            // padding a format can ask for.
            width = int(std::clamp(w, -1000L, 1000L));
            j = after;
            while (j < close && format[j] == ' ') ++j;
        }
        if (ok && j < close && format[j] != ':') ok = false;  // after the index: a width or a specifier only
        if (!ok) {
            out += c;
            continue;
        }
        // For "{0,5}" and "42" the pad is 3, giving three spaces and then the number; with -5 the
        // spaces follow it. A value longer than the width is never cut.
        const size_t pad = size_t(std::abs(width)) > value.size() ? size_t(std::abs(width)) - value.size() : 0;
        if (width > 0) out.append(pad, ' ');
        out += value;
        if (width < 0) out.append(pad, ' ');
        // Jumps to the closing brace, which skips any specifier unread; the loop's increment then
        // steps past it.
        i = close;
    }
    return out;
}
