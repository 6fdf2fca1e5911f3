// Push sources: a filter of output pins, each streaming on a thread of its own.
#pragma once

#include "BaseFilter.h"

#include <thread>

namespace media {

// A worker thread driven by commands: the caller waits for each command's reply.
class CAMThread {
public:
    CAMThread();
    virtual ~CAMThread();
    CAMThread(const CAMThread&) = delete;
    CAMThread& operator=(const CAMThread&) = delete;

    bool Create();
    // Sends a command and waits for the thread's reply.
    DWORD CallWorker(DWORD param);
    void Close(); // waits for the thread to end
    bool ThreadExists() const { return m_thread.joinable(); }

    // For the thread: wait for the next command, peek at a waiting one, answer it.
    DWORD GetRequest();
    bool CheckRequest(DWORD* param);
    void Reply(DWORD result);

protected:
    virtual DWORD ThreadProc() = 0;

private:
    std::thread m_thread;
    CAMEvent m_eventSend{true};
    CAMEvent m_eventComplete{false};
    std::mutex m_accessLock;
    DWORD m_param = 0;
    DWORD m_returnValue = 0;
};

class CSourceStream;

class CSource : public CBaseFilter {
public:
    CSource(const char* objectName, com::IUnknown* outer, REFCLSID clsid, HRESULT* hr = nullptr);
    CSource(const char* objectName, com::IUnknown* outer, REFCLSID clsid, CCritSec* lock);
    ~CSource() override;

    int GetPinCount() override;
    CBasePin* GetPin(int n) override;
    HRESULT AddPin(CSourceStream* pin);
    HRESULT RemovePin(CSourceStream* pin);
    int FindPinNumber(IPin* pin);

protected:
    std::vector<CSourceStream*> m_paStreams;
    CCritSec m_cStateLock;
};

// An output pin that fills and delivers samples on its own thread while the filter is paused or
// running. FillBuffer returns S_OK to deliver a sample, S_FALSE at the end of the stream (end of
// stream is sent downstream) and an error to stop with EC_ERRORABORT.
class CSourceStream : public CBaseOutputPin, public CAMThread {
public:
    enum Command : DWORD { CMD_INIT, CMD_PAUSE, CMD_RUN, CMD_STOP, CMD_EXIT };

    CSourceStream(const char* objectName, HRESULT* hr, CSource* filter, LPCWSTR pinName);
    ~CSourceStream() override;

    HRESULT Active() override;
    HRESULT Inactive() override;

    // A pin that proposes one type overrides GetMediaType(CMediaType*); CheckMediaType then
    // accepts exactly that type.
    HRESULT GetMediaType(int position, CMediaType* mt) override;
    virtual HRESULT GetMediaType(CMediaType* mt);
    HRESULT CheckMediaType(const CMediaType* mt) override;

    virtual HRESULT FillBuffer(IMediaSample* sample) = 0;
    virtual HRESULT OnThreadCreate() { return com::S_OK; }
    virtual HRESULT OnThreadDestroy() { return com::S_OK; }
    virtual HRESULT OnThreadStartPlay() { return com::S_OK; }
    virtual HRESULT DoBufferProcessingLoop();

    HRESULT Init() { return HRESULT(CallWorker(CMD_INIT)); }
    HRESULT Exit() { return HRESULT(CallWorker(CMD_EXIT)); }
    HRESULT Run() { return HRESULT(CallWorker(CMD_RUN)); }
    HRESULT PauseThread() { return HRESULT(CallWorker(CMD_PAUSE)); }
    HRESULT StopThread() { return HRESULT(CallWorker(CMD_STOP)); }

protected:
    DWORD ThreadProc() override;

    CSource* m_pFilter;
};

} // namespace media
