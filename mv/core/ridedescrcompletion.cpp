/*
 * Completes a ride description after the start dialog. It copies the clock, the mode and the trail
 * type, and outside route mode rebuilds the route from the single current section. When a
 * direction was read, it puts a new start point carrying the read coordinate and binding on the
 * first section, and copies and rebinds the start points of the later sections. It sets the
 * kilometre direction, stamps every section with the current database, and keeps its own copy of
 * the settings with AutoStart cleared.
 */
#include "mv/core/ridedescrcompletion.h"

#include <memory>

#include "calclib/acquisition/ridedescr.h"
#include "dblib/baselist.h"

void CompleteRideDescr(VMvRideDescr& descr, const VRouteItem* currentSection, const VRideCompletion& c,
                       const VMvConfig& config)
{
    descr.startTime = c.rideClock;
    descr.selectionMode = c.mode;
    // Outside route mode the route is replaced, and it stays empty when no section is given.
    if (c.mode != kSelectionRoute) {
        descr.route.clear();
        if (currentSection) {
            VRouteItem section = *currentSection;
            // The section owns its points: the start point placed below
            // must not move the points of the dialog's current section.
            if (section.startPoint)
                section.startPoint = std::make_shared<VWayPoint>(*section.startPoint);
            if (section.endPoint)
                section.endPoint = std::make_shared<VWayPoint>(*section.endPoint);
            section.direction = c.direction;
            descr.route.push_back(std::move(section));
        }
    }
    if (c.direction != 0 && !descr.route.empty()) {
        // A fresh point, so the start of any section that shares the old point is left unchanged.
        auto start = std::make_shared<VWayPoint>();
        start->kind = 6;
        start->coord = c.start;
        start->markFlag = c.binding;
        VRouteItem& first = descr.route.front();
        // Run in decreasing kilometres, a main or station way ends at its start.
        if (c.direction != 1 && c.mode != kSelectionRoute)
            first.endPoint = first.startPoint;
        first.startPoint = start;
        // The later sections' start points are copied before the binding is set, so holders of the
        // original points keep their flag.
        for (size_t i = 1; i < descr.route.size(); ++i) {
            auto& point = descr.route[i].startPoint;
            if (point) {
                point = std::make_shared<VWayPoint>(*point);
                point->markFlag = c.binding;
            }
        }
        descr.startPoint = c.start;
    }
    if (c.direction != 0) {
        descr.kmDirection = c.direction;
    } else {
        // With no direction read, the first section's own direction is used; an empty route or a
        // direction of 0 gives +1.
        const int32_t first = descr.route.empty() ? 1 : descr.route.front().GetKmDirection();
        descr.kmDirection = first == 0 ? 1 : first;
    }
    for (VRouteItem& section : descr.route)
        section.baseEntry = config.currentDatabase ? *config.currentDatabase : VBaseListEntry();
    descr.typeOfTrail = c.typeOfTrail;
    descr.config = config;
    // AutoStart is cleared only in the ride's copy; the settings passed in keep their value.
    descr.config.AutoStart = false;
}
