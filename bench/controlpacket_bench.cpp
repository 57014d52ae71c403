// The control packets of the registration system and the messages sent
// back: 10 000 generated packets (XML, and JSON with 1 to 20 route sections,
// lists and single elements, some incomplete) through the packet reader;
// 100 000 messages through the JSON envelope and the section builders; and
// the automatic start's choice of the database of each section over 1, 10
// and 100 sections against fake databases. Prints packets and messages per
// second (by the wall clock and by the thread's processor time) and the
// choice's time per section.
//   build/bench/bench/controlpacket_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "baselib/datatree.h"
#include "baselib/log.h"
#include "bench/resourceusage.h"
#include "calclib/acquisition/mvconfig.h"
#include "calclib/acquisition/ridedescr.h"
#include "calclib/aprinfo/routeitem.h"
#include "calclib/ridecontrol/automaticridecontrol.h"
#include "calclib/ridecontrol/controlmessages.h"
#include "calclib/ridecontrol/controlpacket.h"
#include "calclib/ridecontrol/testing/controlpackets.h"
#include "calclib/ridecontrol/testing/fakeridedatabases.h"
#include "calclib/ridecontrol/testing/fakeridewindow.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace testing_support;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::vector<std::wstring> MakePackets(int count)
{
    std::vector<std::wstring> packets;
    packets.reserve(count);
    for (int i = 0; i < count; ++i) {
        if (i % 3 == 0) {
            auto fields = With(CompleteXmlStart(), L"startCOORD_KM", std::to_wstring(100 + i % 500));
            if (i % 30 == 0)
                fields = Without(fields, L"seansID");
            packets.push_back(MakeXmlPacket(fields, i % 2 == 0));
            continue;
        }
        JsonPacket p;
        p.route.clear();
        const int sections = 1 + i % 20;
        for (int s = 0; s < sections; ++s)
            p.route.push_back(JsonRouteSection(10 * s, 0, 10 * s + 5, 500, L"1" + std::to_wstring(2000 + s)));
        p.routeAsObject = sections == 1 && i % 4 == 1;
        p.bindpk = i % 5 == 0 ? L"[{\"button\": \"1\"}, {\"button\": \"3\"}]" : L"{\"button\": \"2\"}";
        if (i % 17 == 0)
            p.route.back() = Without(p.route.back(), L"putnom");
        if (i % 23 == 0)
            p.regStatus = L"abc";
        packets.push_back(MakeJsonPacket(p));
    }
    return packets;
}

void Packets()
{
    const std::vector<std::wstring> packets = MakePackets(10000);
    const VMvConfig config;
    size_t accepted = 0, sections = 0;
    const double cpu0 = ThreadProcessorSeconds();
    const auto t0 = Clock::now();
    for (const std::wstring& text : packets) {
        const VControlPacket p = ParseControlPacket(text, config, L"ЦП-617");
        accepted += p.IsAccepted();
        sections += p.ride->route.size();
    }
    const double wall = Seconds(Clock::now() - t0);
    const double cpu = ThreadProcessorSeconds() - cpu0;
    std::printf("packets: %zu read (%zu accepted, %zu route sections): %.0f packets/s by the wall clock, "
                "%.0f by processor time (target 10 000)\n",
                packets.size(), accepted, sections, packets.size() / wall, packets.size() / cpu);
    // The share of the document import (the data tree's XML and JSON reader).
    const double importCpu0 = ThreadProcessorSeconds();
    for (const std::wstring& text : packets) {
        VDataTree tree;
        if (text[0] == L'<')
            tree.ImportXml(text);
        else
            tree.ImportJson(text);
    }
    const double importCpu = ThreadProcessorSeconds() - importCpu0;
    std::printf("packets: the import alone %.0f packets/s by processor time (%.0f %% of the reading)\n",
                packets.size() / importCpu, 100.0 * importCpu / cpu);
    // Below the target, say where the time goes.
    const double perPacket = cpu / static_cast<double>(packets.size()) * 1e6;
    const double importPerPacket = importCpu / static_cast<double>(packets.size()) * 1e6;
    if (perPacket > 100)
        std::printf("packets: below the target: %.0f us a packet against 100 us, %.0f us of it the document's import "
                    "into the data tree (boost's property tree, built node by node and then flattened; the rest, "
                    "%.0f us, the reading of the tree into the ride description)\n",
                    perPacket, importPerPacket, perPacket - importPerPacket);
}

void Messages()
{
    VDirWay way;
    way.siteCode = L"17";
    way.dirCode = L"12001";
    way.wayCode = L"1";
    const std::wstring path = L"C:\\Korvelin3\\Рейсы\\2024.05.17 13.45.00 12001-1.vzt";
    constexpr int kCount = 100000;
    size_t bytes = 0;
    const double cpu0 = ThreadProcessorSeconds();
    const auto t0 = Clock::now();
    for (int i = 0; i < kCount; ++i) {
        std::wstring text;
        switch (i % 4) {
        case 0: text = MakeControlMessageJson(0, L"", MakeSystemSection()); break;
        case 1: text = MakeControlMessageJson(-1, L"Нет скоростей \"приказа\"", MakeRouteSection(way)); break;
        case 2:
            text = MakeControlMessageJson(2, L"", MakeSectionStartSection(L"frag-" + std::to_wstring(i), path, way,
                                                                         VWayCoord(120, 300.5f)));
            break;
        default: text = MakeSaveResultXml(path, i % 8 == 3); break;
        }
        bytes += text.size();
    }
    const double wall = Seconds(Clock::now() - t0);
    const double cpu = ThreadProcessorSeconds() - cpu0;
    std::printf("messages: %d built (%zu characters): %.0f messages/s by the wall clock, %.0f by processor time "
                "(target 200 000)\n",
                kCount, bytes, kCount / wall, kCount / cpu);
}

// One start over the sections: three known bases, the sections in runs of
// ten on each in turn, searched by section ("default").
double ChoiceSeconds(int sectionCount)
{
    FakeRideDatabases dbs;
    const wchar_t* const names[] = {L"a", L"b", L"c"};
    for (const wchar_t* name : names)
        dbs.known.push_back(FakeRideDatabases::Entry(name));
    auto ride = std::make_shared<VMvRideDescr>();
    ride->config.currentDatabaseText = FakeRideDatabases::Entry(L"cur").ToString();
    for (int s = 0; s < sectionCount; ++s) {
        auto way = std::make_shared<VDirWay>();
        way->dirCode = std::to_wstring(10000 + s);
        way->wayCode = L"1";
        way->range = VWayRange{20, VWayCoord(s, 0), VWayCoord(s + 1, 0)};
        auto& base = dbs.bases[names[(s / 10) % 3]];
        base.sections.insert({way->dirCode, way->wayCode});
        base.names[way->dirCode] = {L"Направление " + way->dirCode};
        ride->route.emplace_back(way, std::make_shared<VWayPoint>(), std::make_shared<VWayPoint>());
    }
    FakeRideWindow window;
    VAutomaticRideControl control(window, dbs);
    VHostInfo id;
    const auto t0 = Clock::now();
    control.Start(ride, L"default", id);
    return Seconds(Clock::now() - t0);
}

void Choice()
{
    // A warm-up, then the best of five of each size.
    ChoiceSeconds(10);
    double perSection[3] = {};
    const int sizes[] = {1, 10, 100};
    for (int k = 0; k < 3; ++k) {
        double best = 1e9;
        for (int run = 0; run < 5; ++run)
            best = std::min(best, ChoiceSeconds(sizes[k]));
        perSection[k] = best / sizes[k];
        std::printf("database choice: %3d sections in %.3f ms, %.1f us per section\n", sizes[k], best * 1e3,
                    perSection[k] * 1e6);
    }
    std::printf("database choice: 100 sections take %.1f times 10 sections (target at most 12)\n",
                perSection[2] * 100 / (perSection[1] * 10));
}

}  // namespace

int main()
{
    // The records stay in memory only, a few of them.
    VLog::Instance().SetHistoryLimit(64);
    Packets();
    Messages();
    Choice();
    return 0;
}
