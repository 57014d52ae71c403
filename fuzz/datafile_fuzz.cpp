// The measurement data file on any bytes: the scan, every block reader on
// every type code the file holds, and the option text kept in a block. Only
// opening may throw (the container's documented error); no reader lets
// outside data escape as an exception, none reads or allocates beyond what
// the file's bytes allow (a zstd frame unpacks to at most 32768 times its
// size), and what a reader took writes into a new file that reads back alike.
//
// A fuzzing run reads with one reader per input, picked by the input's
// length (which the fuzzer changes often): all of them made each input many
// times as slow. A replay of the corpus reads with every reader.
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "baselib/datatree.h"
#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "calclib/geometry/zeroline.h"
#include "calclib/options/calcoptions.h"
#include "fuzz_support.h"
#include "vztlib/datablock.h"
#include "vztlib/datafile.h"
#include "vztlib/datatreefile.h"
#include "vztlib/history.h"
#include "vztlib/indexlist.h"
#include "vztlib/paramio.h"
#include "vztlib/parameters.h"

using fuzz_support::Require;

namespace datafile_fuzz {

uint64_t g_limit = 0;  // bytes any one reader may hold
int g_optionsType = 0;  // the one type whose block is read as an option text

std::wstring CopyPath()
{
    return Utf8ToWString(fuzz_support::ScratchPath("copy.vzt"));
}

template <class P>
void ParameterRoundTrip(const P& loaded, int type)
{
    VBaseDataFile out;
    out.Open(CopyPath(), VBaseDataFile::Create);
    if (!loaded.Save(out, type))
        return;
    P back;
    Require(back.Load(out, type), "a written parameter reads back");
    Require(back.GetData().size() == loaded.GetData().size() &&
                std::memcmp(back.GetData().data(), loaded.GetData().data(),
                            loaded.GetData().size() * sizeof(loaded.GetData()[0])) == 0,
            "a parameter reads back alike");
}

template <class P>
void Parameter(VBaseDataFile& file, int type)
{
    P p;
    if (!p.Load(file, type))
        return;
    Require(p.GetData().size() * sizeof(p.GetData()[0]) <= g_limit, "parameter within the file's bytes");
    ParameterRoundTrip(p, type);
}

void Text(VBaseDataFile& file, int type)
{
    VTextParameter t;
    if (!t.Load(file, type))
        return;
    Require(t.GetText().size() <= g_limit, "text within the file's bytes");
    VBaseDataFile out;
    out.Open(CopyPath(), VBaseDataFile::Create);
    if (!t.Save(out, type))
        return;
    VTextParameter back;
    Require(back.Load(out, type), "a written text reads back");
    // The text ends at its first zero character.
    const std::wstring expected = t.GetText().substr(0, t.GetText().find(L'\0'));
    Require(back.GetText() == expected, "a text reads back alike");
}

void History(VBaseDataFile& file, int type)
{
    VHistory h;
    if (!h.Load(file, type))
        return;
    Require(h.GetCount() * 28 <= g_limit, "history within the file's bytes");
    VBaseDataFile out;
    out.Open(CopyPath(), VBaseDataFile::Create);
    if (!h.Save(out))
        return;
    VHistory back;
    Require(back.Load(out), "a written history reads back");
    Require(back.GetCount() == h.GetCount(), "a history reads back whole");
    for (uint64_t i = 0; i < h.GetCount(); ++i)
        Require(back.GetItem(i).code == h.GetItem(i).code && back.GetItem(i).data == h.GetItem(i).data,
                "a history record reads back alike");
}

void Tree(VBaseDataFile& file, int type)
{
    VDataTree tree;
    if (!ReadDataTreeFromFile(tree, file, type))
        return;
    Require(tree.GetCount() * 8 <= g_limit, "tree within the file's bytes");
    VBaseDataFile out;
    out.Open(CopyPath(), VBaseDataFile::Create);
    if (!WriteDataTreeToFile(tree, out, type))
        return;
    VDataTree back;
    Require(ReadDataTreeFromFile(back, out, type), "a written tree reads back");
    Require(back.GetCount() <= tree.GetCount(), "a tree reads back without new values");
}

template <class L>
void List(VBaseDataFile& file, int type)
{
    L list;
    if (list.Load(file, type))
        Require(list.GetCount() <= g_limit, "list within the file's bytes");
}

template <class L>
void FrameList(VBaseDataFile& file, int type)
{
    L list;
    if (list.Load(file, type, 1000))
        Require(list.GetCount() <= g_limit, "list within the file's bytes");
}

void Block(VBaseDataFile& file, int type)
{
    for (bool copy : {false, true}) {
        VDataBlock block;
        if (block.Load(file, type, copy)) {
            Require(block.GetSize() <= g_limit, "block within the file's bytes");
            block.ReleaseFileBlock(file, type);
        }
    }
}

void ZeroLine(VBaseDataFile& file, int type)
{
    VZeroLine zeroLine;
    zeroLine.Load(file, type);
}

void Options(VBaseDataFile& file, int type)
{
    if (type != g_optionsType || file.FindBlock(type, 0) == VBaseDataFile::npos)
        return;
    static const VCalcOptions prototype;
    VCalcOptions options = prototype;
    const size_t count = options.GetOptionCount();
    if (options.ReadFromDataFile(file, type))
        Require(options.GetLoadStatus().empty(), "a read option text leaves no status");
    Require(options.GetOptionCount() == count, "an option text keeps the options");
}

using Reader = void (*)(VBaseDataFile&, int);
constexpr Reader kReaders[] = {
    Block,
    Parameter<VParameter>,
    Parameter<VAbsCoordData>,
    Parameter<VDPPData>,
    Parameter<VTemplateParameter<unsigned short>>,
    Text,
    History,
    Tree,
    List<VPictureList>,
    List<VZazorList>,
    FrameList<VUgonList>,
    FrameList<VMagZazorList>,
    FrameList<VOpMarkList>,
    FrameList<VSpalaMarkerList>,
    ZeroLine,
    Options,
};
constexpr size_t kReaderCount = sizeof(kReaders) / sizeof(kReaders[0]);

// The chosen reader, or every reader when `which` is kReaderCount.
void Readers(VBaseDataFile& file, int type, size_t which)
{
    for (size_t i = 0; i < kReaderCount; ++i)
        if (which == kReaderCount || which == i)
            kReaders[i](file, type);
}

}  // namespace datafile_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace datafile_fuzz;
    fuzz_support::KeepLogSmall();
#ifdef MV_FUZZING
    const size_t which = size % kReaderCount;
#else
    const size_t which = kReaderCount;
#endif
    const std::string path = fuzz_support::ScratchPath("ride.vzt");
    fuzz_support::WriteFile(path, data, size);
    g_limit = 32768 * static_cast<uint64_t>(size) + 4096;

    VBaseDataFile file;
    try {
        file.Open(Utf8ToWString(path), VBaseDataFile::ReadOnly);
    } catch (const VException&) {
        return 0;
    }
    Require(file.GetBlockCount() * kBlockHeaderSize <= size, "no more blocks than headers fit");
    std::set<int> types;
    for (uint64_t i = 0; i < file.GetBlockCount(); ++i) {
        const VDataFileBlockEntry& entry = file.GetBlockEntry(i);
        Require(entry.offset + kBlockHeaderSize <= size, "a listed block lies inside the file");
        if (types.size() < 8)
            types.insert(static_cast<int>(entry.GetTypeCode()));
    }
    // The option text is read from one block a run: building the option set
    // costs more than all the other readers together.
    g_optionsType = types.empty() ? 0 : *types.rbegin();
    for (int type : types)
        Readers(file, type, which);
    // A type the file lacks: every reader says so, none throws.
    Readers(file, 0x7FFF0001, which);
    return 0;
}
