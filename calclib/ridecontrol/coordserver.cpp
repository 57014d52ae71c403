#include "calclib/ridecontrol/coordserver.h"

#include <cstring>
#include <exception>
#include <ios>

#include "baselib/log.h"
#include "calclib/options/mvdebug.h"
#include "calclib/ridecontrol/coordserverloop.h"

VCoordServerSettings VCoordServerSettings::FromProcess()
{
    VCoordServerSettings settings;
    settings.verbose = COORDSRV_VERBOSE::Instance().value;
    return settings;
}

VMvCoordServer::VMvCoordServer() : VMvCoordServer(VCoordServerSettings::FromProcess()) {}

VMvCoordServer::VMvCoordServer(VCoordServerSettings settings) : settings_(std::move(settings)) {}

VMvCoordServer::~VMvCoordServer()
{
    try {
        Stop();
    } catch (...) {
    }
}

bool VMvCoordServer::Start()
{
    if (thread)
        Stop();
    bool started = false;
    try {
        // A fresh loop: nothing of an earlier run is left in it.
        loop_ = std::make_unique<VCoordServerLoop>();
        started = basic_thread::Start(&VMvCoordServer::ThreadFunctionASIO);
    } catch (const std::exception& e) {
        VLogStream(VLOG_ERROR) << L"Сообщение Сервера Координат: " << e.what();
    }
    if (started) {
        VLogStream(VLOG_INFO) << L"Успешно запущен Сервер Координат ID=" << threadId_;
        return true;
    }
    // The failed thread is released at once, so that no later Stop reports
    // a server that never ran.
    basic_thread::Stop();
    VLog::Instance().Write(VLogRecord(L"Ошибка при запуске сервера координат", VLOG_ERROR));
    return false;
}

void VMvCoordServer::Stop()
{
    if (thread) {
        // The flag first: the thread leaves its loop as soon as the loop
        // returns.
        stop_flag.set();
        if (loop_)
            loop_->io.stop();
    }
    if (!basic_thread::Stop())
        return;
    VLogStream(VLOG_INFO) << L"Успешно остановлен Сервер Координат 0x" << std::hex << threadId_;
    VLogStream(VLOG_INFO) << L"Сервер Координат: обработано " << requests_.load() << L" запросов от " << clients_.size()
                          << L" клиентов";
    for (uint32_t address : clients_)
        VLogStream(VLOG_INFO) << L"Сервер Координат: IP клиента: " << FormatClientAddress(address);
}

std::wstring FormatClientAddress(uint32_t address)
{
    uint8_t bytes[4];
    std::memcpy(bytes, &address, 4);
    std::wstring text;
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            text += L'.';
        text += std::to_wstring(bytes[i]);
    }
    return text;
}
