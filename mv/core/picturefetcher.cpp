#include "mv/core/picturefetcher.h"

#include <exception>
#include <utility>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "calclib/options/calcoptions.h"

VPictureFetcher::VPictureFetcher(Post post, Done done) : post_(std::move(post)), done_(std::move(done)) {}

VPictureFetcher::~VPictureFetcher()
{
    token_->alive = false;
    if (worker_.joinable())
        worker_.join();
}

bool VPictureFetcher::Start(VPictureRequest request, std::shared_ptr<const VCalcOptions> options,
                            std::chrono::milliseconds timeout)
{
    if (running_ || !options)
        return false;
    // The last worker has posted its result already: it is ending.
    if (worker_.joinable())
        worker_.join();
    running_ = true;
    // What the worker reads is its own: the request, the options' copy and
    // the post function; the token and this fetcher are touched only by
    // the posted call, on the window's thread, but for the running flag
    // cleared when the post fails.
    worker_ = std::thread([this, request = std::move(request), options = std::move(options), timeout,
                           post = post_, token = token_]() mutable {
        VPictureSources sources;
        try {
            sources = FetchPictures(request, *options, timeout);
        } catch (const std::exception& e) {
            VLog::Instance().Write(VLogRecord(StringToWString(e.what()), VLOG_ERROR));
        } catch (...) {
            VLog::Instance().Write(VLogRecord(L"Ошибка при получении изображений", VLOG_ERROR));
        }
        try {
            post([this, token, request = std::move(request), sources = std::move(sources)]() mutable {
                if (!token->alive)
                    return;
                running_ = false;
                done_(request, std::move(sources));
            });
            return;
        } catch (const std::exception& e) {
            VLog::Instance().Write(VLogRecord(StringToWString(e.what()), VLOG_ERROR));
        } catch (...) {
            VLog::Instance().Write(VLogRecord(L"Ошибка при передаче изображений окну", VLOG_ERROR));
        }
        // Nothing will hand the result over: the fetch ends here, or every
        // later one would be refused.
        running_ = false;
    });
    return true;
}
