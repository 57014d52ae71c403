#include "calclib/options/optionset.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/log.h"
#include "baselib/strlib.h"
#include "baselib/textformat.h"
#include "vztlib/datablock.h"
#include "vztlib/datafile.h"

namespace {

bool IsCommentLine(const std::string& line)
{
    size_t i = line.find_first_not_of(" \t");
    return i != std::string::npos && line.compare(i, 2, "//") == 0;
}

}  // namespace

VOptionSet::VOptionSet() = default;

VOptionSet::VOptionSet(const VOptionSet& other)
    : path_(other.path_),
      options_(other.options_),
      index_(other.index_),
      pages_(other.pages_),
      loadStatus_(other.loadStatus_)
{
}

VOptionSet& VOptionSet::operator=(const VOptionSet& other)
{
    if (this != &other) {
        path_ = other.path_;
        options_ = other.options_;
        index_ = other.index_;
        pages_ = other.pages_;
        loadStatus_ = other.loadStatus_;
    }
    return *this;
}

VOptionSet::~VOptionSet()
{
    if (!writeBack_ || path_.empty())
        return;
    // A destructor must not throw: a failed write-back is logged.
    try {
        SaveAs(path_);
    } catch (const std::exception& e) {
        VLogStream(VLOG_ERROR) << Utf8ToWString(e.what());
    } catch (...) {
        VLogStream(VLOG_ERROR) << FormatText(L"Не удалось записать файл конфигурации %1%", {path_});
    }
}

void VOptionSet::OnSingletonCreated()
{
    writeBack_ = true;
    // The log is made now, before this object is complete, so it outlives
    // the object and can take the record of a failed write-back at exit.
    VLog::Instance();
}

void VOptionSet::AddPage(const std::wstring& name)
{
    pages_.push_back(name);
}

namespace {

size_t SlotOf(uint64_t hash, size_t slots)
{
    return static_cast<size_t>(hash ^ (hash >> 32)) & (slots - 1);
}

}  // namespace

void VOptionSet::AddOption(const VOption& option)
{
    options_.push_back(option);
    if (2 * options_.size() > index_.size()) {
        // Twice the slots, every option entered again in order, so that the
        // last of a name keeps the slot.
        index_.assign(std::max<size_t>(16, 2 * index_.size()), IndexSlot{});
        for (size_t i = 0; i < options_.size(); ++i)
            IndexOption(options_[i].GetNameHash(), i);
    } else {
        IndexOption(option.GetNameHash(), options_.size() - 1);
    }
}

void VOptionSet::IndexOption(uint64_t nameHash, size_t position)
{
    for (size_t slot = SlotOf(nameHash, index_.size());; slot = (slot + 1) & (index_.size() - 1)) {
        IndexSlot& entry = index_[slot];
        if (entry.position == IndexSlot::kEmpty || entry.hash == nameHash) {
            entry.hash = nameHash;
            entry.position = position;
            return;
        }
    }
}

size_t VOptionSet::FindPosition(uint64_t nameHash) const
{
    if (index_.empty())
        return options_.size();
    for (size_t slot = SlotOf(nameHash, index_.size());; slot = (slot + 1) & (index_.size() - 1)) {
        const IndexSlot& entry = index_[slot];
        if (entry.position == IndexSlot::kEmpty)
            return options_.size();
        if (entry.hash == nameHash)
            return entry.position;
    }
}

VOption& VOptionSet::GetOptionAt(size_t position)
{
    return options_.at(position);
}

const VOption& VOptionSet::GetOptionAt(size_t position) const
{
    return options_.at(position);
}

VOption& VOptionSet::GetOption(const std::wstring& name)
{
    return const_cast<VOption&>(static_cast<const VOptionSet&>(*this).GetOption(name));
}

const VOption& VOptionSet::GetOption(const std::wstring& name) const
{
    const size_t position = FindPosition(HashName(name));
    if (position >= options_.size())
        throw MakeRuntimeError(WStringToUtf8(FormatText(L"Переменная %1% отсутствует в списке.", {name})), __FILE__,
                               __LINE__);
    return options_[position];
}

VOption& VOptionSet::GetOptionByHash(uint64_t nameHash)
{
    return const_cast<VOption&>(static_cast<const VOptionSet&>(*this).GetOptionByHash(nameHash));
}

const VOption& VOptionSet::GetOptionByHash(uint64_t nameHash) const
{
    const size_t position = FindPosition(nameHash);
    if (position >= options_.size())
        throw MakeRuntimeError("Переменная отсутствует в списке.", __FILE__, __LINE__);
    return options_[position];
}

void VOptionSet::ResetToDefaults()
{
    for (auto& o : options_)
        o.SetValue(o.GetDefault());
}

// The program writes each option as a comment line and a "NAME=value" line.
// Comment lines are recognised by their "//" rather than by their place, so a
// file edited by hand that lost or gained a line still puts every value on
// its own key. Name and value are decoded each by itself (UTF-8 when valid,
// else CP1251) and not trimmed; a name the set does not hold is skipped.
void VOptionSet::ReadStream(std::istream& in)
{
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ReadText(std::move(bytes), std::wstring());
}

size_t VOptionSet::ReadText(std::string bytes, const std::wstring& source)
{
    // The text kept in a data-file block ends with a zero byte.
    size_t nul = bytes.find('\0');
    if (nul != std::string::npos)
        bytes.resize(nul);
    RemoveUtf8Bom(bytes);

    size_t pos = 0;
    size_t number = 0;
    size_t named = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        ++number;
        const LineKind kind = ApplyLine(line);
        if (kind == LineKind::Option)
            ++named;
        else if (kind == LineKind::Bad)
            VLogStream(VLOG_WARN) << FormatText(L"Не удалось разобрать строку %1% файла конфигурации %2%",
                                                {number, source});
        pos = end + 1;
    }
    return named;
}

VOptionSet::LineKind VOptionSet::ApplyLine(const std::string& line)
{
    if (line.empty() || IsCommentLine(line))
        return LineKind::Other;
    size_t eq = line.find('=');
    if (eq == std::string::npos)
        return LineKind::Bad;
    std::wstring name;
    std::wstring value;
    try {
        name = TextToWString(line.substr(0, eq));
        value = TextToWString(line.substr(eq + 1));
    } catch (const std::exception&) {
        return LineKind::Bad;
    }
    const size_t position = FindPosition(HashName(name));
    if (position >= options_.size())
        return LineKind::Other;
    options_[position].SetValue(value);
    return LineKind::Option;
}

size_t VOptionSet::ReadFrom(const std::wstring& path)
{
    std::string native;
    std::ifstream in;
    if (ToNativePath(path, native))
        in.open(native, std::ios::binary);
    if (!in.is_open()) {
        VLogStream(VLOG_DEBUG) << FormatText(L"Не удалось открыть файл конфигурации %1%.", {path});
        return 0;
    }
    try {
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return ReadText(std::move(bytes), path);
    } catch (const std::exception& e) {
        VLogStream(VLOG_ERROR) << Utf8ToWString(e.what());
        return 0;
    }
}

void VOptionSet::Load(const std::wstring& path)
{
    path_ = path;
    ReadFrom(path);
}

void VOptionSet::WriteStream(std::ostream& out) const
{
    for (const auto& o : options_)
        o.Write(out);
}

void VOptionSet::SaveAs(const std::wstring& path) const
{
    std::string text;
    for (const auto& o : options_)
        text += o.FormatLines();
    // Written whole beside the file and renamed into place: a failed write
    // leaves the old file as it was.
    if (!WriteTextFile(path, text, VTextFileMode::Replace)) {
        throw MakeRuntimeError(WStringToUtf8(FormatText(L"Не удалось записать файл конфигурации %1%", {path})),
                               __FILE__, __LINE__);
    }
}

void VOptionSet::Save() const
{
    if (!path_.empty())
        SaveAs(path_);
}

bool VOptionSet::ReadFromDataFile(VBaseDataFile& file, int blockType)
{
    VDataBlock block;
    if (!block.Load(file, blockType, false)) {
        loadStatus_ = block.GetStatus();
        return false;
    }
    // The payload may lie in the file's view: copy it before the view goes.
    std::string bytes;
    if (block.GetPayload() && block.GetSize())
        bytes.assign(reinterpret_cast<const char*>(block.GetPayload()), block.GetSize());
    block.ReleaseFileBlock(file, blockType);
    block.Clear();
    ReadText(std::move(bytes), file.GetFileName());
    loadStatus_ = VDataStatusText::Ok;
    return true;
}

void VOptionSet::ResetLoadStatus()
{
    loadStatus_ = VDataStatusText::NotLoaded;
}
