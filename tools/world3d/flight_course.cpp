// flight_course.cpp -- arc-length sampling, parallel-transported frames and camera records.
#include "tools/world3d/flight_course.h"

#include <algorithm>
#include <cmath>

namespace {

// Measures a closed curve chord by chord and carries a frame along it, so that a distance can be
// turned into a position and three directions. The constructor fills the tables of frames, arc
// lengths and twist corrections; frameAt only reads and blends them. cruiseDistances makes
// distances in the form cameraRecords takes, and cameraRecords asks frameAt twice per distance,
// for the camera and for the point it looks at.
constexpr uint32_t courseSamples = 20000;

// Rodrigues' formula; axis must have unit length, or the result is stretched as well as turned.
Vec3 rotateAbout(Vec3 v, Vec3 axis, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return v * c + cross(axis, v) * s + axis * (dot(axis, v) * (1 - c));
}

void put16(Bytes& out, double value)
{
    const int32_t rounded = int32_t(std::lround(value));
    out.push_back(uint8_t(rounded));
    out.push_back(uint8_t(rounded >> 8));
}

double smoothstep(double x)
{
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3 - 2 * x);
}

} // namespace

FlightCourse::FlightCourse(const std::function<Vec3(double)>& curve)
{
    std::vector<Vec3> points(courseSamples + 1);
    // The last point is curve(0) again, so the lap closes exactly and curve is never asked for 1.
    for (uint32_t i = 0; i <= courseSamples; i++) points[i] = curve(double(i % courseSamples) / courseSamples);
    arc_.assign(courseSamples + 1, 0.0);
    for (uint32_t i = 1; i <= courseSamples; i++) arc_[i] = arc_[i - 1] + ::length(points[i] - points[i - 1]);
    length_ = arc_[courseSamples];

    samples_.resize(courseSamples + 1);
    auto tangent = [&](uint32_t i) {
        const Vec3 ahead = points[(i + 1) % courseSamples], behind = points[(i + courseSamples - 1) % courseSamples];
        return normalised(ahead - behind);
    };
    Vec3 forward = tangent(0);
    // Start with down as near world down (+y) as the tangent allows.
    Vec3 down = Vec3{0, 1, 0} - forward * forward.y;
    if (::length(down) < 1e-6) down = Vec3{1, 0, 0} - forward * forward.x;
    down = normalised(down);
    for (uint32_t i = 0; i <= courseSamples; i++) {
        const Vec3 next = tangent(i % courseSamples);
        // Carry down over the bend between the tangents, the least turn that keeps it across.
        const Vec3 axis = cross(forward, next);
        const double sine = ::length(axis);
        // On a straight stretch the axis has no length to divide by, so down is carried over
        // unturned.
        if (sine > 1e-12) down = rotateAbout(down, axis * (1 / sine), std::atan2(sine, dot(forward, next)));
        forward = next;
        down = normalised(down - forward * dot(down, forward));
        samples_[i] = {points[i], forward, down, cross(down, forward)};
    }
    // The twist gathered over the lap, measured at the start, undone a little at every sample.
    const CourseFrame &first = samples_[0], &last = samples_[courseSamples];
    // Signed angle from the first down to the last about their shared tangent. If 0.2 radians
    // gathered, the correction is -0.1 halfway round and -0.2 at the end, where the frame meets
    // the first again.
    const double gathered = std::atan2(dot(cross(first.down, last.down), first.forward), dot(first.down, last.down));
    twist_.resize(courseSamples + 1);
    for (uint32_t i = 0; i <= courseSamples; i++) twist_[i] = -gathered * arc_[i] / length_;
}

CourseFrame FlightCourse::frameAt(double s) const
{
    s = std::fmod(s, length_);
    if (s < 0) s += length_;
    // Last sample at or before s. A tiny negative s can round up to length_ itself, which gives
    // the final sample; the min below then keeps j inside the table.
    const uint32_t i = uint32_t(std::upper_bound(arc_.begin(), arc_.end(), s) - arc_.begin()) - 1;
    const uint32_t j = std::min(i + 1, courseSamples);
    const double span = arc_[j] - arc_[i];
    const double f = span > 0 ? (s - arc_[i]) / span : 0;
    const CourseFrame &a = samples_[i], &b = samples_[j];
    CourseFrame frame;
    frame.position = a.position + (b.position - a.position) * f;
    frame.forward = normalised(a.forward + (b.forward - a.forward) * f);
    const double twist = twist_[i] + (twist_[j] - twist_[i]) * f;
    Vec3 down = a.down + (b.down - a.down) * f;
    down = normalised(down - frame.forward * dot(down, frame.forward));
    frame.down = rotateAbout(down, frame.forward, twist);
    frame.right = cross(frame.down, frame.forward);
    return frame;
}

Bytes cameraRecords(const FlightCourse& course, const std::vector<double>& distances, double lookAhead)
{
    Bytes out;
    for (double s : distances) {
        const CourseFrame here = course.frameAt(s);
        const Vec3 forward = normalised(course.frameAt(s + lookAhead).position - here.position);
        const Vec3 down = normalised(here.down - forward * dot(here.down, forward));
        const Vec3 right = cross(down, forward);
        // forward = (c1 s2, s1 s2, c2); the first two angles turn the z axis onto it.
        const double s2 = std::sqrt(forward.x * forward.x + forward.y * forward.y), c2 = forward.z;
        // Looking straight along z leaves the first angle undefined, so it is taken as zero and
        // the third carries the whole roll.
        const double c1 = s2 > 1e-9 ? forward.x / s2 : 1, s1 = s2 > 1e-9 ? forward.y / s2 : 0;
        // The third angle turns the camera's right about the view axis.
        const Vec3 p = {c1 * c2, s1 * c2, -s2}, b = {-s1, c1, 0};
        // p and b are the x and y axes after the first two turns. Both lie across forward, as
        // right does, so its parts along them give the angle.
        const double angle3 = std::atan2(dot(right, b), dot(right, p));
        put16(out, here.position.x);
        put16(out, here.position.y);
        put16(out, here.position.z);
        for (double value : {c1, s1, c2, s2, std::cos(angle3), std::sin(angle3)}) put16(out, value * 1024);
    }
    return out;
}

std::vector<double> cruiseDistances(uint32_t records, double cruise, uint32_t easeIn, uint32_t easeOut)
{
    std::vector<double> distances(records);
    double s = 0;
    for (uint32_t i = 0; i < records; i++) {
        distances[i] = s;
        // The half step keeps the first speed above zero. With cruise 10, easeIn 2 and no easeOut,
        // the steps are 1.5625 and 8.4375, so the distances begin 0, 1.5625, 10.
        double speed = cruise * smoothstep((i + 0.5) / std::max(easeIn, 1u));
        if (easeOut > 0) speed *= smoothstep(double(records - 1 - i) / easeOut);
        s += speed;
    }
    return distances;
}
