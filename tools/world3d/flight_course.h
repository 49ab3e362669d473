// flight_course.h -- a closed curve in space with a twist-free frame, sampled by arc length:
// the centre line that a tunnel is built around and a camera flies along.
#pragma once

#include <functional>
#include <vector>

#include "tools/world3d/mesh_builder.h"

struct CourseFrame {
    Vec3 position;
    Vec3 forward; // unit tangent
    Vec3 down;    // unit, across the tangent
    Vec3 right;   // down x forward
};

class FlightCourse {
public:
    // `curve` maps [0, 1) onto one closed lap. The frame is carried along without twisting and
    // the small turn it has gathered after one lap is spread evenly, so it closes on itself.
    explicit FlightCourse(const std::function<Vec3(double)>& curve);
    double length() const { return length_; }
    // The frame at arc length s, wrapped onto the lap.
    CourseFrame frameAt(double s) const;

private:
    std::vector<CourseFrame> samples_;
    std::vector<double> arc_;
    std::vector<double> twist_; // correction angle about the tangent at each sample
    double length_ = 0;
};

// Camera records along the course: position, then the three cosine-sine pairs of the camera's
// rotation (first about the world z axis, then about the turned y axis, then about the view
// axis), scaled by 1,024. distances[i] is record i's arc length; the camera looks at the point
// `lookAhead` further along the centre line, with the course frame's down as its down.
Bytes cameraRecords(const FlightCourse& course, const std::vector<double>& distances, double lookAhead);

// Arc lengths of `records` records: from rest, up to `cruise` units per record over `easeIn`
// records, and back to rest over the last `easeOut` records (0: cruise to the end).
std::vector<double> cruiseDistances(uint32_t records, double cruise, uint32_t easeIn, uint32_t easeOut);
