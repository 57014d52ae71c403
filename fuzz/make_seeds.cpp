// Writes the seed corpus of the fuzz targets with the project's own writers:
//   fuzz_seeds <corpus folder>      (normally fuzz/corpus of the sources)
// Each target gets a few well-formed inputs and the inputs that once showed
// a fault. Run it again after a format changes and commit what it writes.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "baselib/datatree.h"
#include "baselib/encoding.h"
#include "baselib/filename.h"
#include "baselib/iniconfig.h"
#include "blockinput.h"
#include "calclib/acquisition/mvconfig.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/aprinforecords.h"
#include "calclib/aprinfo/markerlist.h"
#include "calclib/aprinfo/testing/aprinfogenerator.h"
#include "calclib/aprinfo/testing/oldformatwriter.h"
#include "calclib/chain/testing/fakepprserver.h"
#include "calclib/intake/testing/framebuilder.h"
#include "calclib/intake/testing/framefile.h"
#include "calclib/intake/testing/ridemaker.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/exportoptions.h"
#include "calclib/options/reportoptions.h"
#include "calclib/oversteps/corruptflags.h"
#include "calclib/oversteps/oversteplist.h"
#include "calclib/oversteps/testing/storeddeviations.h"
#include "dblib/baselist.h"
#include "vztlib/datablock.h"
#include "vztlib/datafile.h"
#include "vztlib/indexlist.h"
#include "vztlib/datatreefile.h"
#include "vztlib/history.h"
#include "vztlib/paramio.h"
#include "vztlib/parameters.h"
#include "calclib/ridecontrol/testing/controlpackets.h"
#include "calclib/ridecontrol/testing/coordclient.h"
#include "calclib/ridecontrol/testing/fakecameraserver.h"

namespace fs = std::filesystem;

namespace {

fs::path g_root;

void Put(const std::string& target, const std::string& name, const std::string& bytes)
{
    fs::create_directories(g_root / target);
    std::ofstream out(g_root / target / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

fs::path Scratch(const std::string& name)
{
    const fs::path dir = fs::temp_directory_path() / "mv-fuzz-seeds";
    fs::create_directories(dir);
    return dir / name;
}

std::wstring W(const fs::path& p) { return Utf8ToWString(p.string()); }

std::string U32(uint32_t v)
{
    std::string s(4, '\0');
    std::memcpy(s.data(), &v, 4);
    return s;
}

std::string Payload(const VDataBlock& block)
{
    return std::string(reinterpret_cast<const char*>(block.GetPayload()), static_cast<size_t>(block.GetSize()));
}

VDataTree SampleTree()
{
    VDataTree t;
    t.SetString(L"name", L"Проезд 1");
    t.SetInt64(L"count", 42);
    t.SetDouble(L"scale", 0.25);
    t.SetBool(L"on", true);
    t.SetWayCoord(L"start", VWayCoord(712, 345.5f));
    t.SetSpeeds(L"speeds", VSpeeds(VSpeed(120), VSpeed(80)));
    VTime time = VTime::Zero();
    time.year = 2024;
    time.month = 5;
    time.day = 17;
    t.SetTime(L"when", time);
    t.SetRecCount(2);
    return t;
}

void DataFile()
{
    const fs::path path = Scratch("ride.vzt");
    fs::remove(path);
    {
        VBaseDataFile file;
        file.Open(W(path), VBaseDataFile::Create);
        VParameter p;
        p.Create(16, 3, 1.5f);
        p.SetCorrupt(2, true);
        p.Save(file, 1);
        VAbsCoordData coord;
        coord.Create(16, 0, 0.0);
        for (uint64_t i = 0; i < 16; ++i)
            coord.GetItem(i) = 1000.0 + 0.25 * static_cast<double>(i);
        coord.Save(file, 2);
        VTextParameter text;
        text.SetText(L"Режимы\r\nINSTRUCTION=ЦДИ");
        text.Save(file, 20);
        VHistory history;
        history.Add(L"Создание файла");
        history.Save(file);
        WriteDataTreeToFile(SampleTree(), file, 30);
        // The first options of the set: enough to read, small enough to
        // keep a run short.
        std::ostringstream options;
        VCalcOptions().WriteStream(options);
        std::string firstOptions = options.str();
        size_t end = 0;
        for (int line = 0; line < 16 && end != std::string::npos; ++line)
            end = firstOptions.find('\n', end + 1);
        firstOptions = firstOptions.substr(0, end == std::string::npos ? std::string::npos : end + 1);
        VTextParameter optionText;
        optionText.SetText(Utf8ToWString(firstOptions));
        optionText.Save(file, 40);
    }
    Put("datafile", "ride_of_six_blocks", Slurp(path));

    // A text block and a history record holding 0x98, which CP1251 lacks.
    fs::remove(path);
    {
        VBaseDataFile file;
        file.Open(W(path), VBaseDataFile::Create);
        VDataBlock block;
        const std::string stray = "\xCF\xF0\x98";
        block.Allocate(24, VDataElementType::Char, stray.size(), stray.size(), 1, 1, false, false);
        std::memcpy(block.GetWritablePayload(), stray.data(), stray.size());
        WriteDataBlock(block, file);
        std::string record(16, '\0');
        record += U32(0) + U32(3) + "ab\x98" + U32(0);
        VDataBlock history;
        history.Allocate(VHistory::kBlockType, VDataElementType::Untyped, record.size(), 1, 0, 1, false, false);
        std::memcpy(history.GetWritablePayload(), record.data(), record.size());
        WriteDataBlock(history, file);
    }
    Put("datafile", "undefined_code_page_byte", Slurp(path));
}

void DataTree()
{
    VDataBlock block;
    StoreDataTreeToBlock(SampleTree(), block, 7);
    const std::string payload = Payload(block);
    Put("datatree", "sample", U32(static_cast<uint32_t>(block.GetRecordCount())) + payload);
    Put("datatree", "count_beyond_payload", U32(0xFFFFFFFFu) + payload);
    VDataTree empty;
    Put("datatree", "empty", U32(0));
    VDataTree one;
    one.SetString(L"k", L"v");
    VDataBlock small;
    StoreDataTreeToBlock(one, small, 7);
    Put("datatree", "one_text", U32(1) + Payload(small));
}

void Import()
{
    Put("import", "ini", std::string(1, '\0') + "\xEF\xBB\xBF[Main]\r\nCompactMode=1\r\nTitle = Мирвал \r\n[Net]\r\nPort=2424\r\n");
    Put("import", "ini_bom_only", std::string(1, '\0') + "\xEF\xBB\xBF");
    Put("import", "ini_bad_names", std::string(1, '\0') + "[a=b]\nk;=1\n");
    Put("import", "json", std::string(1, '\1') + "{\"S\": {\"k\": \"v\", \"n\": [1, 2, 3], \"t\": \"a\\nb\"}}");
    Put("import", "xml", std::string(1, '\2') + "<?xml version=\"1.0\"?><S a=\"1\"><k>v</k><k>w</k><!-- c --><![CDATA[x]]></S>");
    // Nesting that overflowed the stack.
    Put("import", "json_deep", std::string(1, '\1') + std::string(30000, '[') + std::string(30000, ']'));
    std::string xml(1, '\2');
    for (int i = 0; i < 10000; ++i)
        xml += "<e>";
    Put("import", "xml_deep", xml);
}

// The set's file in pieces of at most 16 options (a piece is a file too: the
// options it lacks keep their defaults), so that a run stays short.
template <class Set>
void OptionSet(const char* name)
{
    std::ostringstream out;
    Set().WriteStream(out);
    const std::string text = out.str();
    size_t start = 0, lines = 0, piece = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' || ++lines % 32 != 0)
            continue;
        Put("optionfiles", std::string(name) + "_" + std::to_string(++piece), text.substr(start, i + 1 - start));
        start = i + 1;
    }
    if (start < text.size())
        Put("optionfiles", std::string(name) + "_" + std::to_string(++piece), text.substr(start));
}

void OptionFiles()
{
    OptionSet<VCalcOptions>("calc");
    OptionSet<VDetectOptions>("detect");
    OptionSet<VBuildReportOptions>("report");
    OptionSet<VExportOptions>("export");
    Put("optionfiles", "cp1251_and_broken_lines", "// comment\r\nNAME\r\n" + WStringToCp1251(L"ИМЯ=значение") + "\r\nX=\x98\r\n");
}

void Debug()
{
    Put("debugfile", "tuning", "\xEF\xBB\xBF" "ACCELERATION_LENGTH = 12.5\r\nK=7\r\nA1\t=\tword more\r\nK=8\n");
    Put("debugfile", "bad_values", "K=-1\nK = x\nA1=\r\nACCELERATION_LENGTH=1e999\n");
}

void Aprinfo()
{
    auto binary = [](uint8_t selector, const VAprinfoObjectBasis& r) {
        VDataBlock block;
        block.Allocate(1, 10, r.GetSize(), 1, 0, 0, false, false);
        uint64_t pos = 0;
        r.Save(block, pos);
        return std::string(1, static_cast<char>(selector)) + Payload(block);
    };
    auto keyed = [](uint8_t selector, const VAprinfoObjectBasis& r) {
        VDataTree tree;
        r.SaveKeys(tree, L"list", 0);
        VDataBlock block;
        StoreDataTreeToBlock(tree, block, 1);
        return std::string(1, static_cast<char>(selector)) + U32(static_cast<uint32_t>(block.GetRecordCount())) +
               Payload(block);
    };
    // Selector: class index (36 classes) plus 36 for the keyed form.
    VAprinfoKmRecord km;
    km.base = 5000;
    km.end = 6000;
    km.km = 5;
    km.len = 1000;
    km.BuildPickets();
    Put("aprinfo", "km_binary", binary(7, km));
    Put("aprinfo", "km_keyed", keyed(7 + 36, km));
    // A kilometre 1.6e7 m long built 160 000 pickets.
    VAprinfoKmRecord huge = km;
    huge.len = 1.6e7f;
    huge.pk.clear();
    Put("aprinfo", "km_keyed_huge_length", keyed(7 + 36, huge));
    VAprinfoPntRecord station;
    station.base = 1;
    station.end = 2;
    station.isThere = true;
    station.name = L"Лесная";
    station.code = 4321;
    Put("aprinfo", "station_binary", binary(10, station));
    Put("aprinfo", "station_keyed", keyed(10 + 36, station));
    VAprinfoPlanCurve curve;
    curve.base = 100;
    curve.end = 400;
    for (int i = 0; i < 4; ++i) {
        VAprinfoCrvLabel l;
        l.coord = 100.0 * (i + 1);
        l.value = i == 0 || i == 3 ? 0.f : 76.9f;
        curve.labels.push_back(l);
    }
    VAprinfoPlanRadius radius;
    radius.radius = 650;
    curve.radius.push_back(radius);
    Put("aprinfo", "plan_curve_binary", binary(17, curve));
    Put("aprinfo", "plan_curve_keyed", keyed(17 + 36, curve));
    VAprinfoTempSpeedRecord speed;
    speed.spd = VSpeeds(VSpeed(60), VSpeed(40));
    speed.reason_full = L"Выплеск";
    Put("aprinfo", "temp_speed_binary", binary(24, speed));
}

// The generated way with every list, inner lists too, cut to its first
// record: the aprstore target loads and saves a data set three times a run,
// and with small seeds a run stays short.
VAprinfo SmallWay()
{
    VDataTree full;
    testing_support::MakeGeneratedAprinfo(1).SaveToTree(full);
    VDataTree cut;
    for (const auto& [name, value] : full) {
        bool keep = true;
        std::wstring last;
        size_t start = 0;
        while (start <= name.size()) {
            size_t dot = name.find(L'.', start);
            if (dot == std::wstring::npos)
                dot = name.size();
            last = name.substr(start, dot - start);
            if (!last.empty() && last.find_first_not_of(L"0123456789") == std::wstring::npos && std::stoul(last) >= 1)
                keep = false;
            start = dot + 1;
        }
        if (!keep)
            continue;
        if (last == L"recCount" && value.type == VDataValue::Int64 && value.integer > 1)
            cut.SetInt64(name, 1);
        else
            cut.SetValue(name, value);
    }
    VAprinfo small(1);
    small.Clear();
    small.LoadFromTree(cut);
    return small;
}

void AprStore()
{
    // Selector 0: a tree (u32 count, payload); 1: a block (flag, u32 count,
    // payload); 2: an a-priori file.
    auto treeOf = [](const VAprinfo& a) {
        VDataTree tree;
        a.SaveToTree(tree);
        return tree;
    };
    auto stored = [](const VDataTree& tree) {
        VDataBlock block;
        StoreDataTreeToBlock(tree, block, 10);
        return U32(static_cast<uint32_t>(block.GetRecordCount())) + Payload(block);
    };
    // Small seeds keep a run short: one tree per list, each with the data
    // set's own values and that list alone, and the kilometres alone in the
    // block and file forms.
    const VDataTree full = treeOf(SmallWay());
    VDataTree header;
    std::map<std::wstring, VDataTree> lists;
    for (const auto& [name, value] : full) {
        const size_t dot = name.find(L'.');
        if (dot == std::wstring::npos)
            header.SetValue(name, value);
        else
            lists[name.substr(0, dot)].SetValue(name, value);
    }
    auto withList = [&](const std::wstring& list) {
        VDataTree one = header;
        for (const auto& [name, value] : lists[list])
            one.SetValue(name, value);
        return one;
    };
    for (const auto& entry : lists)
        Put("aprstore", "tree_list_" + WStringToUtf8(entry.first), std::string(1, '\0') + stored(withList(entry.first)));
    const VDataTree kilometres = withList(L"kmList");
    Put("aprstore", "block_kilometres", std::string(1, '\1') + "\1" + stored(kilometres));
    VAprinfo kmWay(1);
    kmWay.Clear();
    kmWay.LoadFromTree(kilometres);
    const fs::path file = Scratch("aprInfo.tmp");
    kmWay.SaveToFile(VFileName(W(file)));
    Put("aprstore", "file_kilometres", std::string(1, '\2') + Slurp(file));
    Put("aprstore", "file_count_zero", std::string(1, '\2') + U32(0));
    // Counts that once asked for 2^62 records, in a list and an inner list.
    VDataTree damaged = kilometres;
    for (const auto& [name, value] : lists[L"crvFact"])
        damaged.SetValue(name, value);
    damaged.SetInt64(L"kmList.recCount", int64_t{1} << 62);
    damaged.SetInt64(L"kmList.0.pk.recCount", int64_t{1} << 62);
    damaged.SetInt64(L"crvFact.curvePlanList.0.label.recCount", int64_t{1} << 62);
    damaged.SetDouble(L"kmList.1.len", 100000.0);
    Put("aprstore", "tree_huge_counts", std::string(1, '\0') + stored(damaged));
    // The older binary form's mark and version, right and wrong.
    const std::string older = std::string("APRINFO ") + U32(2) + std::string(16, '\0');
    Put("aprstore", "block_older_form", std::string(1, '\1') + "\0" + U32(1) + older);
    Put("aprstore", "block_mark_without_blank", std::string(1, '\1') + "\0" + U32(1) + "APRINFO1" + U32(2));
    Put("aprstore", "block_short", std::string(1, '\1') + "\0" + U32(1) + "APRIN");
}

void OldAprinfo()
{
    Put("oldaprinfo", "full_v1", testing_support::MakeFullOldV1().Bytes());
    Put("oldaprinfo", "full_v2", testing_support::MakeFullOldV2().Bytes());
    testing_support::VOldAprinfoWriter headerOnly(1);
    headerOnly.V1Header(testing_support::VOldV1Header{}).V1End();
    Put("oldaprinfo", "v1_header_only", headerOnly.Bytes());
    // A combined curve whose label count the bytes cannot hold.
    testing_support::VOldAprinfoWriter hostile(1);
    hostile.V1Header(testing_support::VOldV1Header{}).V1Code(109, 1).F64(0).F64(1).U8(1).Zeros(8).I32(0x7FFFFFFF).V1End();
    Put("oldaprinfo", "v1_label_count_beyond", hostile.Bytes());
    testing_support::VOldAprinfoWriter skip(2);
    skip.V2Head(0x0AC7FF0D, 3, 0xFFFFFFFFu).V2End();
    Put("oldaprinfo", "v2_skip_beyond", skip.Bytes());
}

void FrameSummary()
{
    const fs::path path = Scratch("frames.inm");
    testing_support::VRideMaker ride;
    testing_support::WriteFrameFile(path.string(), ride, 4);
    std::string bytes = Slurp(path);
    Put("framesummary", "four_frames", bytes);
    Put("framesummary", "with_short_tail", bytes + std::string(100, '\x55'));
    Put("framesummary", "no_frame", std::string(511, '\0'));
}

void InmCsv()
{
    // Every column group, the version flag, a ride of several frames and
    // frames full of one byte (no numbers, huge numbers).
    for (int version : {3, 4, 5, 6, 8, 9})
        Put("inmcsv", "version" + std::to_string(version),
            testing_support::VFrameBuilder().Version(version).Set(L"corrupt", 0x6008).Bytes());
    Put("inmcsv", "version9_flag", testing_support::VFrameBuilder().Version(9, true).Set(L"gpsTime", 0).Bytes());
    std::string ride;
    for (const VMeasurementFrame& f : testing_support::VRideMaker().Frames(4))
        ride.append(reinterpret_cast<const char*>(f.Data()), VMeasurementFrame::kSize);
    Put("inmcsv", "ride_of_four", ride);
    Put("inmcsv", "all_ff", std::string(VMeasurementFrame::kSize, '\xFF'));
    Put("inmcsv", "all_7f", std::string(VMeasurementFrame::kSize, '\x7F'));
}

// The measuring computer's stream: two bytes that choose the reads, then
// frames of a ride, whole or cut.
void FrameStream()
{
    std::string ride;
    for (const VMeasurementFrame& f : testing_support::VRideMaker().Frames(6))
        ride.append(reinterpret_cast<const char*>(f.Data()), VMeasurementFrame::kSize);
    Put("framestream", "six_frames", std::string("\x01\x02") + ride);
    Put("framestream", "cut_frame", std::string("\x7f\x10") + ride.substr(0, 3 * 512 + 488));
    Put("framestream", "version_flag", std::string("\x00\x00") +
                                           testing_support::VFrameBuilder().Version(4, true).Bytes() +
                                           testing_support::VFrameBuilder().Version(3, true).Bytes());
}

// ".mirval" as the program writes it, with an unknown key; one read from a
// hand-made file; and the files the reader refuses.
void Mirval()
{
    const fs::path path = Scratch(".mirval");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << "; comment\nCompactMode=1\nFoo=bar\nSensor = 10.0.0.5\nRecv2=a\nWindowWidth=1280\n";
    }
    Put("mirval", "hand_made", Slurp(path));
    {
        VMvConfig config(std::make_shared<VIniConfig>(VFileName(path.wstring())));
        config.WaySelection = std::wstring(L"12001-1 (Москва - Тверь)");
        config.Save();
    }
    Put("mirval", "saved", Slurp(path));
    Put("mirval", "duplicate_key", "CompactMode=1\nCompactMode=0\n");
    Put("mirval", "no_equals", "\xEF\xBB\xBF" "CompactMode=1\nbroken\n");
    Put("mirval", "section_and_numbers", "[Main]\nWindowHeight=x\nPacketFormat=-7\ncompactmode=1\n");
    // Values that are no numbers, and empty values, which were once lost.
    Put("mirval", "empty_values_and_words",
        "Maximized=ja\nWindowWidth=breit\nFoo=\nSensor=\nWindowHeight=\n[Net]\nEmpty=\nPort=2424\n");
}

void Encoding()
{
    Put("encoding", "utf8", WStringToUtf8(L"Мирвал: путь 712 км"));
    Put("encoding", "cp1251", WStringToCp1251(L"Мирвал: путь 712 км"));
    Put("encoding", "cp1251_undefined_byte", "ab\x98");
    Put("encoding", "bom_and_broken_utf8", "\xEF\xBB\xBF\xD0\xBC\xC0\x80\xED\xA0\x80\xF4\x90\x80\x80");
    std::string field = U32(data_field_tag::Utf16Text) + U32(3);
    for (char16_t u : std::u16string(u"\xD83D\xDE00й"))
        field += std::string{static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    Put("encoding", "utf16_field", field);
    Put("encoding", "utf8_field", U32(data_field_tag::Utf8Text) + U32(4) + "\xD0\xB9\x00z");
}

void Databases()
{
    const fs::path path = Scratch(".databases");
    fs::remove(path);
    {
        VBaseListFile file(W(path));
        VBaseListEntry e;
        e.name = L"Основная";
        e.server = L"localhost";
        e.database = L"C:\\bases\\main.fdb";
        e.ridesFolder = L" /rides";
        e.backupDays = 7;
        e.checkDays = 30;
        file.AddEntry(0, e);
        e.name = L"Вторая";
        file.AddEntry(1, e);
        file.Flush();
        file.ChooseCurrent(1);
    }
    Put("databases", "two_bases", Slurp(path));
    Put("databases", "cp1251_undefined_byte",
        WStringToCp1251(L"Database=Осн;;/cur.fdb;r;1;2\r\n") + "Database1=\x98" "bad;;/b.fdb;r\r\n; comment\r\n[Group]\r\nx=1\r\n");
    Put("databases", "malformed", "Database=x;y\nDatabase1=too;many;fields;a;b;c;d\n=\n");
    // A damaged current-base line once came back from a save as a setting.
    Put("databases", "damaged_current_line",
        WStringToCp1251(L"Database1=Осн;;/a.fdb;r\r\n") + "Database=\x98" "evil;;/evil.fdb;r\r\n");
}

void SqlScript()
{
    Put("sqlscript", "procedure",
        "create table t (a integer);\r\nSET TERM ^ ;\r\ncreate procedure p as begin\r\n  insert into t values (1); -- x;\r\n"
        "end^\r\nSET TERM ; ^\r\ninsert into t values ('it''s;/*');\r\n/* c; */ select \"a;b\" from t");
    Put("sqlscript", "empty_set_term", "a;\nSET TERM ;\nb;");
    // Leading blanks that overflowed the stack of a regular expression.
    Put("sqlscript", "long_blank_run", std::string(25000, ' ') + "SET TERM ^ ;x^");
}

void PprAnswer()
{
    using testing_support::EncodePprAnswer;
    std::vector<uint32_t> file;
    for (uint32_t i = 0; i < 19; ++i) {
        const float v = 0.5f * static_cast<float>(i);
        uint32_t w = 0;
        std::memcpy(&w, &v, 4);
        file.push_back(w);
    }
    Put("ppranswer", "nineteen_values", EncodePprAnswer(file));
    Put("ppranswer", "six_bytes", U32(6) + std::string("\x00\x00\x80\x3f\x01\x02", 6));
    Put("ppranswer", "zero_count", U32(0));
    Put("ppranswer", "huge_count", U32(0xFFFFFFF0u) + "abcd");
    Put("ppranswer", "short", U32(8) + "abcd");
    Put("ppranswer", "at_the_limit", U32(16u << 20) + EncodePprAnswer({1, 2}).substr(4));
}

std::string F64(double v)
{
    std::string s(8, '\0');
    std::memcpy(s.data(), &v, 8);
    return s;
}

// One frame of the intake target: coordinate, way, marks word, speed.
std::string IntakeFrame(double abs, double way, uint16_t buttons = 0, int16_t speed = 60)
{
    std::string s = F64(abs) + F64(way);
    s.append(reinterpret_cast<const char*>(&buttons), 2);
    s.append(reinterpret_cast<const char*>(&speed), 2);
    return s;
}

void Intake()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Settings: 1 order check off, 2 by the computer, 4 waiting, 8 falling.
    auto ride = [&](uint8_t settings, size_t count, size_t wildAt, double wildAbs, double wildWay, double start = 1000.0) {
        std::string bytes(1, static_cast<char>(settings));
        for (size_t i = 0; i < count; ++i) {
            if (i == wildAt)
                bytes += IntakeFrame(wildAbs, wildWay);
            bytes += IntakeFrame(start + static_cast<double>(i), static_cast<double>(i), i == count / 2 ? 0x40 : 0);
        }
        return bytes;
    };
    Put("intake", "rising_ride", ride(0, 80, SIZE_MAX, 0, 0));
    Put("intake", "by_computer_waiting", ride(2 | 4, 80, SIZE_MAX, 0, 0, 5300.0));
    Put("intake", "falling_section_waiting", ride(4 | 8, 80, SIZE_MAX, 0, 0));
    // Inputs that once showed a fault: a NaN first frame became the start,
    // an infinite one made every later frame a rollback, a wild frame far
    // behind the start cost the good frames before it, a NaN way turned the
    // falling-way drop off, a coordinate beyond 64 bits was converted.
    Put("intake", "nan_first_frame", ride(2, 80, 0, nan, 0.0));
    Put("intake", "infinite_coordinate", ride(0, 80, 10, inf, 10.0));
    Put("intake", "wild_frame_behind_start", ride(0, 80, 60, -1e6, 59.5));
    Put("intake", "nan_way", ride(0, 80, 20, 1019.5, nan));
    Put("intake", "coordinate_beyond_64_bits", ride(2, 80, 0, 9.3e18, 0.0));
    // A wild first frame ahead of the ride, with a kilometre-post mark, cost
    // the good frames after it as rollbacks.
    for (const auto& [name, ahead] : {std::pair{"wild_first_frame_ahead", 48.73},
                                      std::pair{"wild_first_frame_far_ahead", 1000.0}}) {
        std::string bytes(1, '\0');
        bytes += IntakeFrame(1000.0 + ahead, 0.0, 0x40);
        for (size_t i = 0; i < 200; ++i)
            bytes += IntakeFrame(1000.0 + 0.25 * static_cast<double>(i), 0.25 * static_cast<double>(i));
        Put("intake", name, bytes);
    }
}

// One record of the markers target.
std::string MarkerRecord(bool measured, bool database, int32_t type, int32_t id, double x)
{
    std::string s(4, '\0');
    s[0] = static_cast<char>((measured ? 1 : 0) | (database ? 2 : 0));
    s[1] = static_cast<char>(type - 1);
    s.append(reinterpret_cast<const char*>(&id), 4);
    s += F64(x);
    s += std::string(8, '\0');
    return s;
}

void Markers()
{
    auto list = [](uint8_t options, double apriori2, int32_t type) {
        std::string bytes{static_cast<char>(options), 18, 30};
        for (int32_t k = 1; k <= 25; ++k)
            bytes += MarkerRecord(false, k % 2 == 0, type, k, k == 2 ? apriori2 : k * 1000.0);
        for (int32_t k = 1; k <= 25; ++k)
            bytes += MarkerRecord(true, false, type, k, k * 1000.0 + 5.0 + 0.1 * k);
        return bytes;
    };
    Put("markers", "posts_without_delay", list(1, 2000.0, MARKER_KM));
    Put("markers", "tags_sliding_window", list(2, 2000.0, MARKER_RFID));
    Put("markers", "curve_ends", list(0, 2000.0, MARKER_CURVE_BEGIN));
    // A NaN a-priori post, once used, equalled every marker of the used set.
    Put("markers", "nan_apriori_post", list(1, std::numeric_limits<double>::quiet_NaN(), MARKER_KM));
    // Measured posts all at one place.
    std::string onePlace{1, 5, 0};
    for (int32_t k = 1; k <= 12; ++k) {
        onePlace += MarkerRecord(false, false, MARKER_KM, k, k * 1000.0);
        onePlace += MarkerRecord(true, false, MARKER_KM, k, 7000.0);
    }
    Put("markers", "posts_at_one_place", onePlace);
    // A post measured on a wild coordinate bound the ride some 3.7e10 m off.
    std::string wild = list(1, 2000.0, MARKER_KM);
    wild.replace(3 + 25 * 24 + 8, 8, F64(-3.7e10));
    Put("markers", "post_far_off_the_way", wild);
}

void JointAssess()
{
    // A 100-point ride, one point a metre; a gap every 3 m on each rail.
    auto ride = [](double coordinate31, bool treeForm) {
        const fs::path path = Scratch("joints.vzt");
        fs::remove(path);
        {
            VBaseDataFile file;
            file.Open(W(path), VBaseDataFile::Create);
            VAbsCoordData coords;
            coords.Create(100, 0, 0.0);
            VTemplateParameter<unsigned int> counters;
            counters.Create(100, 0, 0u);
            for (uint64_t i = 0; i < 100; ++i) {
                coords.GetItem(i) = static_cast<double>(i);
                counters.GetItem(i) = 1000u + static_cast<unsigned int>(i);
            }
            coords.GetItem(31) = coordinate31;
            coords.Save(file, 11);
            counters.Save(file, 211);
            if (treeForm) {
                // Indexes a list's tree form once took unchecked.
                VDataTree tree;
                const int64_t indexes[] = {3, -1, int64_t{1} << 62, INT64_MAX, 4294967295};
                for (size_t i = 0; i < std::size(indexes); ++i) {
                    tree.SetInt64(std::to_wstring(i) + L".index", indexes[i]);
                    tree.SetDouble(std::to_wstring(i) + L".value", 5.0);
                }
                tree.SetRecCount(std::size(indexes));
                WriteDataTreeToFile(tree, file, 113);
                WriteDataTreeToFile(tree, file, 117);
            } else {
                VZazorList left, right;
                for (uint64_t i = 1; i <= 30; ++i) {
                    VZazor z;
                    z.index = i * 3 + (i == 10 ? 1 : 0);
                    z.value = 5.0f;
                    left.Add(z);
                    z.index = i * 3;
                    z.value = 6.0f;
                    right.Add(z);
                }
                left.Save(file, 113);
                right.Save(file, 117);
            }
        }
        return Slurp(path);
    };
    Put("jointassess", "thirty_joints", ride(31.0, false));
    // One NaN coordinate once left 1 joint of 30, out of order.
    Put("jointassess", "nan_coordinate", ride(std::numeric_limits<double>::quiet_NaN(), false));
    Put("jointassess", "tree_form_wild_indexes", ride(31.0, true));
}

void PprClient()
{
    using testing_support::EncodePprAnswer;
    Put("pprclient", "three_values", EncodePprAnswer({1, 0x3F800000u, 0xFFFFFFFFu}));
    Put("pprclient", "fewer_bytes_than_announced", U32(12) + "abcd");
    Put("pprclient", "more_bytes_than_announced", U32(4) + "abcdefgh");
    Put("pprclient", "incomplete_last_word", U32(6) + "abcdef");
    Put("pprclient", "zero_count", U32(0));
    Put("pprclient", "huge_count", U32(0xFFFFFFF0u) + "abcd");
    Put("pprclient", "no_header", "ab");
    Put("pprclient", "nothing", "");
}

// The deviation list as block 210 (see blockinput.h): the keyed form with
// repeats, the record form, and a record form of a wrong record size.
void OverstepList()
{
    auto keyed = [](const std::vector<VOverstepAnalysisPtr>& oversteps) {
        VOverstepList list;
        for (const auto& o : oversteps)
            list.Add(o);
        VDataTree tree;
        list.WriteTree(tree);
        VDataBlock block;
        StoreDataTreeToBlock(tree, block, 210);
        return block_input::Encode({block_input::FromBlock(block, 0)});
    };
    Put("oversteplist", "keyed_full", keyed({testing_support::FullStoredDeviation(1234.6)}));
    // A row of three repeats whose last record closes it.
    const auto plain = testing_support::GeneratedDeviations(1, 7)[0];
    std::vector<VOverstepAnalysisPtr> row = {plain, std::make_shared<VOverstepAnalysis>(*plain),
                                             std::make_shared<VOverstepAnalysis>(*plain)};
    row[2]->SetNumberInRow(-2);
    Put("oversteplist", "keyed_repeats", keyed(row));
    for (uint32_t recordSize : {2048u, 1024u}) {
        block_input::Chunk c;
        c.recordSize = recordSize;
        c.recordCount = 2048 / recordSize;
        VOverstepRecord r;
        testing_support::FullStoredDeviation(500)->ToRecord(r);
        c.payload.assign(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size());
        Put("oversteplist", "records_of_" + std::to_string(recordSize) + "_bytes", block_input::Encode({c}));
    }
}

// The 2048-byte record: version 3 written, and versions 0 and 1 with their
// speeds as numbers.
void OverstepRecord()
{
    VOverstepRecord r;
    testing_support::FullStoredDeviation(712345.6)->ToRecord(r);
    const std::string full(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size());
    Put("overstep_record", "version3_full", full);
    testing_support::GeneratedDeviations(3, 11)[2]->ToRecord(r);
    Put("overstep_record", "version3_plain", std::string(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size()));
    for (int64_t version : {int64_t{0}, int64_t{1}}) {
        std::string old = full;
        for (size_t at : {size_t{1152}, size_t{1160}, size_t{1168}, size_t{1176}, size_t{1184}, size_t{1192},
                          size_t{1768}, size_t{1776}, size_t{1784}, size_t{1792}}) {
            const int64_t speed = at == 1160 ? -1 : 80 + static_cast<int64_t>(at % 100);
            std::memcpy(old.data() + at, &speed, 8);
        }
        std::memcpy(old.data() + 1760, &version, 8);
        std::memset(old.data() + 1864, 0, 4);
        Put("overstep_record", "version" + std::to_string(version) + "_by_type_name", old);
        // Speeds beyond the packed form, which once came back as others.
        for (size_t at : {size_t{1176}, size_t{1784}}) {
            const int64_t speed = at == 1176 ? 65596 : 32768;
            std::memcpy(old.data() + at, &speed, 8);
        }
        Put("overstep_record", "version" + std::to_string(version) + "_speed_beyond_packed", old);
    }
}

// The corrupt-flag blocks (see blockinput.h; type index 0 to 3: blocks 13,
// 216, 158, 217) in the combinations a data file has them.
void CorruptFlags()
{
    auto chunk = [](uint8_t typeIndex, const std::vector<uint32_t>& words, uint32_t recordSize, int32_t tag) {
        block_input::Chunk c;
        c.typeIndex = typeIndex;
        c.recordCount = static_cast<uint32_t>(words.size());
        c.recordSize = recordSize;
        c.tag = tag;
        for (uint32_t w : words)
            c.payload += U32(w).substr(0, recordSize);
        return c;
    };
    const std::vector<uint32_t> words = {0, 1u << 1, (1u << 15) | (1u << 22) | (1u << 17), 0xFFFFFFFF, 1u << 31, 0};
    const std::vector<uint32_t> ext = {1, 1u << 29, 0, 1u << 31};
    Put("corruptflags", "main_only", block_input::Encode({chunk(0, words, 4, 0)}));
    Put("corruptflags", "main_short_records", block_input::Encode({chunk(0, words, 2, 0)}));
    Put("corruptflags", "manual_high_part",
        block_input::Encode({chunk(0, words, 4, 0), chunk(1, ext, 4, 0), chunk(2, {1u << 18, 0, 1u << 3}, 4, 0)}));
    Put("corruptflags", "all_manual",
        block_input::Encode({chunk(0, words, 4, 0), chunk(1, ext, 4, 0), chunk(2, {1u << 18, 0, 1u << 3}, 4, 1),
                             chunk(3, {0, 1u << 7}, 4, 1)}));
    // A main block of a record size the reader does not know, the flags in a
    // tagged manual block.
    block_input::Chunk odd = chunk(0, std::vector<uint32_t>(6, 0xFFFFFFFF), 4, 0);
    odd.recordSize = 2052;
    Put("corruptflags", "odd_main_block_with_tagged_manual",
        block_input::Encode({odd, chunk(2, {1u << 1, 0, 1u << 1}, 4, 1)}));
}


// The wave detectors' frames (see wavedetectors_fuzz.cpp): a first byte of
// instruction and rounding, then seven bytes a frame: the step (1/32 m), the
// left and right pit, left and right alignment, level (1/2 mm) and flags.
struct WaveRide {
    std::string bytes;
    explicit WaveRide(uint8_t settings) : bytes(1, static_cast<char>(settings)) {}
    // count frames of the step; the five values of each from `values` (mm,
    // by the frame's index), the flags from `flags`.
    template <class Values, class Flags>
    void Frames(int count, int8_t step, Values&& values, Flags&& flags)
    {
        for (int i = 0; i < count; ++i) {
            const std::array<double, 5> v = values(i);
            bytes += static_cast<char>(step);
            for (double mm : v) {
                const double half = std::clamp(std::round(mm * 2), -126.0, 126.0);
                bytes += static_cast<char>(static_cast<int8_t>(half));
            }
            bytes += static_cast<char>(flags(i));
        }
    }
};

// A dip of the depth over `width` metres from `at` (0 outside).
double Dip(double x, double at, double width, double depth)
{
    if (x < at || x > at + width)
        return 0;
    return -depth * (1 - std::cos(2 * M_PI * (x - at) / width)) / 2;
}

// An S-turn: up and down by the depth over `width` metres.
double STurn(double x, double at, double width, double depth)
{
    if (x < at || x > at + width)
        return 0;
    return depth * std::sin(2 * M_PI * (x - at) / width);
}

void WaveDetectors()
{
    // 160 m at 0.25 m: a dip of both rails (6 m, 24 mm), an S-turn of the
    // left alignment (20 m, 20 mm) with a dip 10 m on, a twist of the level
    // (16 m, 20 mm), three dips on each rail 10 m apart (pit groups) and
    // three S-turns of the right alignment 30 m apart.
    auto values = [](int i) -> std::array<double, 5> {
        const double x = 0.25 * i;
        double pit = Dip(x, 16, 6, 24) + Dip(x, 32, 6, 18);
        for (int k = 0; k < 3; ++k)
            pit += Dip(x, 70 + 10 * k, 6, 17 + 2 * k);
        double right = 0;
        for (int k = 0; k < 3; ++k)
            right += STurn(x, 60 + 30 * k, 20, 22);
        return {pit, pit, STurn(x, 22, 20, 20), right, Dip(x, 45, 16, 20)};
    };
    auto plain = [](int) { return 0; };
    for (auto [name, settings] : {std::pair{"dips_cdi", 0}, std::pair{"dips_cp617_toless", 3}}) {
        WaveRide ride(static_cast<uint8_t>(settings));
        ride.Frames(640, 8, values, plain);
        Put("wavedetectors", name, ride.bytes);
    }
    // The same with a corrupt point in the first dip and in the left turn, a
    // side track over the twist.
    WaveRide marked(0);
    marked.Frames(640, 8, values, [](int i) { return i == 140 ? 1 : i == 110 ? 2 : i >= 190 && i < 230 ? 16 : 0; });
    Put("wavedetectors", "corrupt_and_side", marked.bytes);
    // Backwards: the same ride towards decreasing coordinates.
    WaveRide back(0);
    back.Frames(640, -8, values, plain);
    Put("wavedetectors", "backwards", back.bytes);
    // Jumps of 1000 m within the second dip and the first right turn, and
    // frames without a place within the twist.
    WaveRide jumps(1);
    jumps.Frames(640, 8, values, [](int i) { return i == 140 || i == 250 ? 32 : i >= 200 && i < 204 ? 64 : 0; });
    Put("wavedetectors", "jumps_and_no_place", jumps.bytes);
    // Values that are no numbers and infinities (-128, 127, -127), then
    // plain frames with small values.
    std::string odd(1, '\0');
    for (int i = 0; i < 55; ++i) {
        odd += static_cast<char>(8);
        if (i < 50)
            odd += std::string{'\x80', '\x7f', '\x81', '\x80', '\x7f'};
        else
            odd += std::string{1, 2, 3, 4, 5};
        odd += static_cast<char>(i % 10 == 0 ? 64 : 0);
    }
    Put("wavedetectors", "nan_inf", odd);
}
// Request streams of the coordinate service as the fake client writes them.
void CoordRequest()
{
    using namespace testing_support;
    Put("coordrequest", "one_of_each", CoordRequestI(1000) + CoordRequestJ(0, 10.0f) + CoordRequest2(5, 0.0f, 1));
    Put("coordrequest", "current", CoordRequestI(0) + CoordRequestJ(0, 0.0f) + CoordRequest2(0, 0.0f, 0));
    std::string pipelined;
    for (uint32_t i = 0; i < 12; ++i)
        pipelined += i % 3 == 0 ? CoordRequestI(i * 400) : i % 3 == 1 ? CoordRequestJ(i, -3.5f) : CoordRequest2(i, 2.0f, -1);
    Put("coordrequest", "pipelined", pipelined);
    Put("coordrequest", "odd_offsets", CoordRequestJ(7, std::numeric_limits<float>::quiet_NaN()) +
                                           CoordRequestJ(0, std::numeric_limits<float>::infinity()) +
                                           CoordRequest2(0xFFFFFFFFu, -1e30f, 1));
    Put("coordrequest", "bad_signature", CoordRequestI(1) + "CXQUESTX" + std::string(4, '\0') + CoordRequestI(2));
    Put("coordrequest", "cut_body", CoordRequestJ(3, 1.0f) + CoordRequest2(4, 0.0f, 1).substr(0, 30));
}
// Answers of the picture servers as the fake camera server sends them.
void ImageAnswer()
{
    using namespace testing_support;
    Put("imageanswer", "picture", CameraPicture(DefaultCameraPicture(1005)).bytes);
    Put("imageanswer", "not_found", CameraRaw(0).bytes);
    Put("imageanswer", "cut_short", CameraRaw(100, "partial", true).bytes);
    Put("imageanswer", "above_the_cap", CameraRaw(0x80000000u).bytes);
    Put("imageanswer", "no_count", "ab");
    Put("imageanswer", "two_answers", CameraPicture("one").bytes + CameraPicture("two").bytes);
}
// Datagrams of the registration system, as the receiver's tests send them.
void ControlDatagram()
{
    const std::string json =
        R"({"common": {"regStatus": "1", "route": {"upnom": "1", "putnom": "2", "start_km": "10", "start_m": "5",)"
        R"( "end_km": "20", "end_m": "0"}}, "livetra": {"start": "1", "ride": "2"}})";
    const std::string xml =
        "<registrationStart><direction>1</direction><putNumber>2</putNumber><startCOORD_KM>10</startCOORD_KM>"
        "<startCOORD_M>5</startCOORD_M><startType>1</startType><kmChange>0</kmChange><rideType>1</rideType>"
        "</registrationStart>";
    Put("controldatagram", "json", json);
    Put("controldatagram", "xml_children", xml);
    Put("controldatagram", "xml_attributes",
        R"(<registrationStart direction="1" putNumber="2" startCOORD_KM="10" startCOORD_M="5" startType="1")"
        R"( kmChange="0" rideType="1"/>)");
    Put("controldatagram", "stop", R"({"common": {"regStatus": 0}})");
    Put("controldatagram", "route_list",
        R"({"common": {"regStatus": "1", "route": [{"putnom": "2", "start_km": "10", "start_m": "5", "end_km": "20",)"
        R"( "end_m": "0"}, {"upnom": "1"}]}, "livetra": {"start": "1", "ride": "2"}})");
    Put("controldatagram", "cut_short", json.substr(0, 40));
    Put("controldatagram", "byte_order_mark", "\xEF\xBB\xBF" + xml);
    Put("controldatagram", "letters", "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    Put("controldatagram", "not_utf8", "\xFF\xFE{");
    Put("controldatagram", "long", "{\"a\": \"" + std::string(4991, 'x') + "\"}");
}
// Control packets of the registration system as the tests write them.
void ControlPackets()
{
    using namespace testing_support;
    auto put = [](const std::string& target, const std::string& name, const std::wstring& text) {
        Put(target, name, WStringToUtf8(text));
    };
    put("controlxml", "start", MakeXmlPacket(CompleteXmlStart()));
    put("controlxml", "start_attributes", MakeXmlPacket(CompleteXmlStart(), true));
    put("controlxml", "stop_without_direction",
        MakeXmlPacket(Without(With(CompleteXmlStart(), L"RegStart", L"0"), L"direction")));
    put("controlxml", "decreasing_no_metres",
        MakeXmlPacket(Without(With(CompleteXmlStart(), L"kmChange", L"0"), L"startCOORD_M")));
    put("controlxml", "odd_values", L"  " + MakeXmlPacket(With(With(With(CompleteXmlStart(), L"RegStart", L"abc"),
                                                                   L"Zero_line", L"7"), L"Inst_num", L"1")));
    put("controlxml", "km_at_the_limit",
        MakeXmlPacket(With(With(CompleteXmlStart(), L"startCOORD_KM", L"2147483647"), L"startCOORD_M", L"-99999")));
    put("controlxml", "repeated_root", L"<a><registrationStart><direction>1</direction></registrationStart>"
                                       L"<registrationStart><direction>2</direction></registrationStart></a>");

    JsonPacket start;
    start.route = {JsonRouteSection(125, 500, 120, 0), JsonRouteSection(10, 0, 12, 0, L"13002", L"2"),
                   JsonRouteSection(30, 0, 31, 0, L"14003", L"3")};
    start.bindpk = L"[{\"button\": \"1\"}, {\"button\": \"3\"}]";
    put("controljson", "start_three_sections", MakeJsonPacket(start));
    JsonPacket object;
    object.routeAsObject = true;
    object.bindpk = L"{\"button\": \"2\"}";
    object.livetra = With(With(object.livetra, L"repway", L"5"), L"Instr", L"5");
    put("controljson", "route_object", MakeJsonPacket(object));
    JsonPacket stop;
    stop.regStatus = L"0";
    stop.route.clear();
    stop.withLivetra = false;
    put("controljson", "stop", MakeJsonPacket(stop));
    stop.guid.reset();
    stop.regStatus = L"abc";
    put("controljson", "stop_no_guid_bad_status", MakeJsonPacket(stop));
    JsonPacket missing;
    missing.route = {Without(JsonRouteSection(1, 0, 2, 0), L"putnom")};
    missing.livetra = Without(Without(missing.livetra, L"repway"), L"Instr");
    missing.bindpk = L"\"4\"";
    put("controljson", "missing_members", MakeJsonPacket(missing));
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <corpus folder>\n");
        return 2;
    }
    g_root = argv[1];
    DataFile();
    DataTree();
    Import();
    OptionFiles();
    Debug();
    Aprinfo();
    AprStore();
    OldAprinfo();
    FrameSummary();
    InmCsv();
    FrameStream();
    Mirval();
    Encoding();
    Databases();
    SqlScript();
    PprAnswer();
    Intake();
    Markers();
    JointAssess();
    PprClient();
    OverstepList();
    OverstepRecord();
    CorruptFlags();
    WaveDetectors();
    CoordRequest();
    ImageAnswer();
    ControlDatagram();
    ControlPackets();
    fs::remove_all(fs::temp_directory_path() / "mv-fuzz-seeds");
    std::printf("seeds written to %s\n", g_root.c_str());
    return 0;
}
