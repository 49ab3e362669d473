// lantern_animation.cpp -- the 80 x 50 animation: a spark drifts down through the dark into a
// lantern, the wick catches, and the lantern turns slowly in its own light while embers rise
// from its chimney; in the last seconds the flame flares. 358 frames, one per 86 ms.
//
// Each frame is painted back to front into (ramp, level) pairs of the animation palette: the
// night sky with drifting smoke, the lantern's warm halo, the back bars, the lit glass, the
// flame, the front bars and metal, and the embers. Shapes are soft at the edges (the level
// falls toward the ramp's dark end), which is how the palette anti-aliases between materials.
#include "demo/assets/asset_layout.h"
#include "tools/art2d/animation_palette.h"
#include "tools/art2d/art2d.h"
#include "tools/art2d/value_noise.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float pi = 3.14159265f;
constexpr float frameSeconds = 0.086f;
constexpr float lanternX = 40.0f;
constexpr float glassTop = 17.0f, glassBottom = 37.0f, glassRadius = 10.0f;
constexpr float flameBase = 34.0f;

struct Paint {
    AnimationRamp ramp = AnimationRamp::night;
    float level = 0;
};

// Lays a material over the pixel where it covers it: `cover` 0 to 1 fades it in at edges.
void layOver(Paint& paint, AnimationRamp ramp, float level, float cover)
{
    if (cover <= 0)
        return;
    if (paint.ramp == ramp)
        paint.level = paint.level + (level - paint.level) * cover;
    else if (cover >= 0.5f || level * cover > paint.level)
        paint = {ramp, level * std::max(cover, 0.35f)};
}

// How far the flame has caught (0 to 1) and how it flares at the end (1 to 1.45).
float ignition(float frame) { return smoothstep(13, 46, frame); }
float flare(float frame) { return 1.0f + 0.45f * smoothstep(285, 350, frame); }

struct FrameLight {
    float seconds;
    float flameX;     // flame's centre line at its base
    float flameHeight;
    float flameWidth;
    float brightness; // of the light the flame throws, 0 to about 1.3
};

FrameLight lightAt(uint32_t frame)
{
    FrameLight light;
    light.seconds = float(frame) * frameSeconds;
    const float t = light.seconds;
    const float caught = ignition(float(frame)), flared = flare(float(frame));
    const float flicker = 0.88f + 0.24f * noise1(t * 7.0f, 11);
    light.flameX = lanternX + 0.7f * std::sin(t * 2.1f) + 0.35f * std::sin(t * 5.3f + 1);
    light.flameHeight = 11.0f * caught * flared * (0.9f + 0.2f * noise1(t * 5.0f, 3));
    light.flameWidth = 3.0f * std::sqrt(caught) * (0.9f + 0.1f * flared);
    light.brightness = caught * flared * flicker;
    return light;
}

float flameLevel(const FrameLight& light, float x, float y)
{
    if (light.flameHeight < 0.5f)
        return 0;
    const float v = (flameBase - y) / light.flameHeight; // 0 at the base, 1 at the tip
    if (v < -0.25f || v > 1.1f)
        return 0;
    const float sway = v * v * 1.6f * std::sin(light.seconds * 6.5f + v * 3.0f);
    const float dx = x - light.flameX - sway;
    const float body = v < 0 ? std::sqrt(std::max(0.0f, 1 + v / 0.25f)) : std::pow(std::max(0.0f, 1 - v), 0.6f);
    const float halfWidth = light.flameWidth * body * (1.0f + 0.25f * std::sin(v * pi));
    if (halfWidth <= 0.05f)
        return 0;
    const float across = std::abs(dx) / halfWidth;
    const float edge = std::clamp((1.0f - across) * halfWidth * 1.4f, 0.0f, 1.0f);
    const float heat = (1.0f - 0.6f * across * across) * (1.0f - 0.45f * std::max(v, 0.0f));
    return edge * (0.62f + 0.5f * heat);
}

// The lantern hangs from a point above the frame and swings gently, by this angle in radians.
constexpr float pivotY = -12.0f;
float swingAt(float seconds) { return 0.07f * std::sin(seconds * 0.9f) + 0.03f * std::sin(seconds * 2.3f + 1.0f); }

// An ember: born at the chimney or through the glass, rising and drifting while it cools.
struct Ember {
    float bornAt, life, x, speed, drift, phase, heat;
};

Ember emberNumber(uint32_t index)
{
    const uint32_t seed = index * 9781u + 17;
    Ember ember;
    // More embers are born as the flame flares.
    const float u = random01(seed);
    ember.bornAt = 3.5f + (std::sqrt(u) * 0.55f + u * 0.45f) * 27.5f;
    ember.life = 2.2f + 2.8f * random01(seed + 1);
    ember.x = lanternX + (random01(seed + 2) - 0.5f) * 7.0f;
    ember.speed = 5.0f + 5.0f * random01(seed + 3);
    ember.drift = (random01(seed + 4) - 0.5f) * 5.0f;
    ember.phase = random01(seed + 5) * 2 * pi;
    ember.heat = 0.7f + 0.3f * random01(seed + 6);
    return ember;
}

constexpr uint32_t emberCount = 90;

void paintFrame(uint32_t frame, Paint (&paint)[assetAnimationHeight][assetAnimationWidth])
{
    const FrameLight light = lightAt(frame);
    const float t = light.seconds;
    const float turn = 0.32f * t; // the lantern's angle: about a full turn and a half in 31 s

    // The lantern hangs from above the frame and swings gently: everything of it is drawn in
    // its own swinging coordinates, the sky in the screen's.
    const float swing = swingAt(t);
    const float swingCos = std::cos(swing), swingSin = std::sin(swing);

    for (uint32_t row = 0; row < assetAnimationHeight; ++row)
        for (uint32_t column = 0; column < assetAnimationWidth; ++column) {
            const float screenX = float(column) + 0.5f, screenY = float(row) + 0.5f;
            const float x = lanternX + (screenX - lanternX) * swingCos + (screenY - pivotY) * swingSin;
            const float y = pivotY - (screenX - lanternX) * swingSin + (screenY - pivotY) * swingCos;
            Paint& p = paint[row][column];

            // Night: moonlight from the upper left and smoke drifting up and to the right.
            const float sx = screenX, sy = screenY;
            const float moon = 0.16f * std::exp(-((sx - 8) * (sx - 8) + (sy - 2) * (sy - 2)) / 900.0f);
            const float smoke = noise2(sx * 0.09f - t * 0.25f, sy * 0.11f + t * 0.35f, 5) *
                                noise2(sx * 0.05f + t * 0.1f, sy * 0.06f + t * 0.2f, 9);
            p = {AnimationRamp::night, 0.03f + moon + 0.22f * smoke * (1.0f - sy / 70.0f)};

            // The warm halo the lantern throws on the smoke around it.
            const float dx = x - lanternX, dy = y - (flameBase - 5);
            // It falls off fast enough to end in darkness before the night's blue begins.
            const float spread = 9.0f + 5.0f * flare(float(frame));
            const float reach = 1.0f + (dx * dx + dy * dy * 0.8f) / (spread * spread);
            const float halo = light.brightness * 0.7f / (reach * reach);
            // The night darkens toward the halo's rim, so the two meet in black.
            p.level *= 1.0f - smoothstep(0.0f, 0.1f, halo);
            if (halo > p.level)
                p = {AnimationRamp::fire, halo * (0.9f + 0.25f * smoke)};

            // Handle: a ring above the cap.
            const float ringDistance = std::abs(std::hypot(x - lanternX, y - 8.0f) - 4.2f);
            if (y < 11.5f)
                layOver(p, AnimationRamp::brass, 0.28f + 0.35f * light.brightness * (y / 11.5f), 1.3f - ringDistance);

            // Cap: a trapezoid with a chimney slot, lit from below.
            if (y >= 11.0f && y < glassTop) {
                const float v = (y - 11.0f) / (glassTop - 11.0f);
                const float halfWidth = 5.0f + 7.0f * v;
                const float cover = std::clamp(halfWidth - std::abs(dx) + 0.5f, 0.0f, 1.0f);
                const float shine = 0.22f + 0.55f * light.brightness * v * v + 0.15f * std::max(0.0f, -dx / halfWidth);
                layOver(p, AnimationRamp::brass, shine, cover);
            }

            // Glass: the body of the lantern, lit from within.
            const bool inGlass = y >= glassTop && y < glassBottom && std::abs(dx) < glassRadius + 0.5f;
            if (inGlass) {
                const float fromFlame = std::hypot(x - light.flameX, (y - (flameBase - 4)) * 0.7f);
                const float lit = 0.12f + light.brightness * (0.16f + 0.3f / (1.0f + fromFlame * fromFlame / 24.0f));
                const float cover = std::clamp(glassRadius + 0.5f - std::abs(dx), 0.0f, 1.0f);
                layOver(p, AnimationRamp::fire, lit, cover);
            }

            // Bars round the glass, turning with the lantern: six, seen front and back.
            if (y >= glassTop && y < glassBottom)
                for (uint32_t bar = 0; bar < 6; ++bar) {
                    const float angle = turn + float(bar) * pi / 3;
                    const float depth = std::cos(angle);
                    const float barX = lanternX + glassRadius * std::sin(angle);
                    const float cover = std::clamp(1.45f - std::abs(x - barX), 0.0f, 1.0f);
                    if (depth <= 0) { // behind the flame, dark against the lit glass
                        layOver(p, AnimationRamp::soot, 0.3f + 0.25f * light.brightness, cover);
                        continue;
                    }
                    // Front bars catch the light where they face it sideways on.
                    const float shine = 0.3f + 0.5f * std::exp(-(std::sin(angle) + 0.45f) * (std::sin(angle) + 0.45f) / 0.08f);
                    layOver(p, AnimationRamp::brass, shine * (0.55f + 0.45f * light.brightness), cover);
                }

            // The flame, in front of the back bars and behind the front ones.
            const float flame = flameLevel(light, x, y);
            if (flame > 0 && inGlass && flame > p.level)
                p = {AnimationRamp::fire, std::min(1.0f, flame)};

            // Rims and base.
            const float rimTop = std::clamp(1.3f - std::abs(y - glassTop), 0.0f, 1.0f);
            const float rimBottom = std::clamp(1.3f - std::abs(y - glassBottom), 0.0f, 1.0f);
            const float rimWidth = std::clamp(glassRadius + 1.5f - std::abs(dx), 0.0f, 1.0f);
            layOver(p, AnimationRamp::brass, 0.35f + 0.5f * light.brightness, rimTop * rimWidth);
            layOver(p, AnimationRamp::brass, 0.3f + 0.45f * light.brightness, rimBottom * rimWidth);
            if (y > glassBottom && y < 44.0f) {
                const float v = (y - glassBottom) / (44.0f - glassBottom);
                const float halfWidth = 12.0f + 2.0f * v - 3.0f * v * v;
                const float cover = std::clamp(halfWidth - std::abs(dx) + 0.5f, 0.0f, 1.0f) * std::clamp(44.5f - y, 0.0f, 1.0f);
                layOver(p, AnimationRamp::brass, (0.2f + 0.3f * light.brightness) * (1.0f - 0.6f * v) +
                                                      0.1f * std::max(0.0f, -dx / halfWidth), cover);
            }
        }

    // The spark that lights the lantern: it drifts down through the dark and into the chimney.
    if (frame < 18) {
        const float v = float(frame) / 17.0f;
        const float sparkY = 2.0f + v * 28.0f, sparkX = lanternX + 6.0f * (1 - v) * std::sin(v * 5.0f);
        for (uint32_t trail = 0; trail < 4; ++trail) {
            const int32_t column = int32_t(sparkX), row = int32_t(sparkY) - int32_t(trail);
            if (row >= 0 && row < int32_t(assetAnimationHeight) && column >= 0 && column < int32_t(assetAnimationWidth))
                layOver(paint[row][column], AnimationRamp::fire, 0.95f - 0.22f * float(trail), 1);
        }
    }

    // Embers rising from the chimney and cooling.
    for (uint32_t index = 0; index < emberCount; ++index) {
        const Ember ember = emberNumber(index);
        const float age = t - ember.bornAt;
        if (age < 0 || age > ember.life)
            continue;
        const float chimneyShift = -(11.0f - pivotY) * std::sin(swingAt(ember.bornAt));
        const float x = ember.x + chimneyShift + ember.drift * age + 1.6f * std::sin(age * 2.2f + ember.phase);
        const float y = 11.0f - ember.speed * age - 0.4f * age * age;
        const float glow = ember.heat * std::pow(1.0f - age / ember.life, 0.8f) * (0.75f + 0.25f * std::sin(t * 17.0f + ember.phase));
        const int32_t column = int32_t(std::floor(x)), row = int32_t(std::floor(y));
        if (row < 0 || row >= int32_t(assetAnimationHeight) || column < 0 || column >= int32_t(assetAnimationWidth))
            continue;
        Paint& p = paint[row][column];
        if (p.ramp != AnimationRamp::fire || p.level < glow)
            p = {AnimationRamp::fire, glow};
    }
}

} // namespace

ArtBytes generateLanternAnimation()
{
    ArtBytes frames;
    frames.reserve(size_t(assetAnimationFrames) * assetAnimationFrameSize);
    static Paint paint[assetAnimationHeight][assetAnimationWidth];
    for (uint32_t frame = 0; frame < assetAnimationFrames; ++frame) {
        paintFrame(frame, paint);
        for (uint32_t stored = 0; stored < assetAnimationHeight; ++stored) { // bottom row first
            const uint32_t row = assetAnimationHeight - 1 - stored;
            for (uint32_t column = 0; column < assetAnimationWidth; ++column)
                frames.push_back(animationIndex(paint[row][column].ramp, paint[row][column].level));
        }
    }
    return frames;
}
