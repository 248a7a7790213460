// touch_devices MOUNTPOINT: serves two files, `touchscreen` and `pen`, that behave as evdev
// device nodes (evdev_node.h), on a FUSE mount of its own; for machines without uinput.
//
// A reader opens a file as it would open /dev/input/eventN: reads give whole input_event
// records, a non-blocking read of an empty queue is EAGAIN, a blocking one waits, poll and
// epoll wake when events arrive, and the EVIOCG* queries answer from the device's state.
// A write of input_event records injects them as a driver would send them, through the same
// filtering as the kernel's input core; that is how a test moves its fingers and pen.
//
// It prints "ready" once the files can be opened; SIGTERM, SIGINT, SIGHUP or the death of
// the process that started it unmount them and end it.

#define FUSE_USE_VERSION 35
#include <fuse_lowlevel.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/touch_rig/evdev_node.h"

namespace {

using mojitan::touch_rig::EvdevNode;

struct Node {
    const char* name;
    fuse_ino_t inode;
    std::unique_ptr<EvdevNode> device;
};

// An open file: a reader (with its queue) or a writer only.
struct OpenFile {
    Node* node = nullptr;
    int reader = 0;  // 0: opened for writing only
    std::vector<fuse_req_t> waitingReads;
    std::vector<std::size_t> waitingSizes;
    fuse_pollhandle* poll = nullptr;
};

std::vector<Node> nodes;
std::map<std::uint64_t, OpenFile> openFiles;
std::uint64_t nextHandle = 1;

Node* nodeOf(fuse_ino_t inode) {
    for (Node& n : nodes)
        if (n.inode == inode) return &n;
    return nullptr;
}

struct stat attributesOf(fuse_ino_t inode) {
    struct stat st {};
    st.st_ino = inode;
    st.st_uid = getuid();
    st.st_gid = getgid();
    if (inode == FUSE_ROOT_ID) {
        st.st_mode = S_IFDIR | 0755;
        st.st_nlink = 2;
    } else {
        // A regular file: a character device on a FUSE mount would open a real device.
        st.st_mode = S_IFREG | 0666;
        st.st_nlink = 1;
    }
    return st;
}

void replyEvents(fuse_req_t request, OpenFile& file, std::size_t size) {
    const auto events = file.node->device->take(file.reader, size / sizeof(input_event));
    fuse_reply_buf(request, reinterpret_cast<const char*>(events.data()), events.size() * sizeof(input_event));
}

// Answers what waited for the reader's queue: the blocked reads, then the poll.
void wake(Node& node, int reader) {
    for (auto& [handle, file] : openFiles) {
        if (file.node != &node || file.reader != reader) continue;
        while (!file.waitingReads.empty() && node.device->hasEvents(reader)) {
            fuse_req_t request = file.waitingReads.front();
            const std::size_t size = file.waitingSizes.front();
            file.waitingReads.erase(file.waitingReads.begin());
            file.waitingSizes.erase(file.waitingSizes.begin());
            fuse_req_interrupt_func(request, nullptr, nullptr);
            replyEvents(request, file, size);
        }
        if (file.poll != nullptr && node.device->hasEvents(reader)) {
            fuse_lowlevel_notify_poll(file.poll);
            fuse_pollhandle_destroy(file.poll);
            file.poll = nullptr;
        }
    }
}

void onLookup(fuse_req_t request, fuse_ino_t parent, const char* name) {
    if (parent == FUSE_ROOT_ID)
        for (const Node& n : nodes)
            if (std::strcmp(n.name, name) == 0) {
                fuse_entry_param entry{};
                entry.ino = n.inode;
                entry.attr = attributesOf(n.inode);
                entry.attr_timeout = 60;
                entry.entry_timeout = 60;
                fuse_reply_entry(request, &entry);
                return;
            }
    fuse_reply_err(request, ENOENT);
}

void onGetattr(fuse_req_t request, fuse_ino_t inode, fuse_file_info*) {
    if (inode != FUSE_ROOT_ID && nodeOf(inode) == nullptr) {
        fuse_reply_err(request, ENOENT);
        return;
    }
    const struct stat st = attributesOf(inode);
    fuse_reply_attr(request, &st, 60);
}

void onReaddir(fuse_req_t request, fuse_ino_t inode, size_t size, off_t offset, fuse_file_info*) {
    if (inode != FUSE_ROOT_ID) {
        fuse_reply_err(request, ENOTDIR);
        return;
    }
    std::vector<char> buffer(size);
    std::size_t used = 0;
    std::vector<std::pair<std::string, fuse_ino_t>> entries{{".", FUSE_ROOT_ID}, {"..", FUSE_ROOT_ID}};
    for (const Node& n : nodes) entries.emplace_back(n.name, n.inode);
    for (std::size_t i = static_cast<std::size_t>(offset); i < entries.size(); ++i) {
        const struct stat st = attributesOf(entries[i].second);
        const std::size_t needed = fuse_add_direntry(request, buffer.data() + used, size - used,
                                                     entries[i].first.c_str(), &st, static_cast<off_t>(i + 1));
        if (needed > size - used) break;
        used += needed;
    }
    fuse_reply_buf(request, buffer.data(), used);
}

void onOpen(fuse_req_t request, fuse_ino_t inode, fuse_file_info* info) {
    Node* node = nodeOf(inode);
    if (node == nullptr) {
        fuse_reply_err(request, inode == FUSE_ROOT_ID ? EISDIR : ENOENT);
        return;
    }
    OpenFile file;
    file.node = node;
    if ((info->flags & O_ACCMODE) != O_WRONLY) file.reader = node->device->openReader();
    const std::uint64_t handle = nextHandle++;
    openFiles[handle] = file;
    info->fh = handle;
    info->direct_io = 1;   // every read reaches us: the queue is the file's content
    info->nonseekable = 1;
    fuse_reply_open(request, info);
}

void onRelease(fuse_req_t request, fuse_ino_t, fuse_file_info* info) {
    const auto file = openFiles.find(info->fh);
    if (file != openFiles.end()) {
        for (fuse_req_t waiting : file->second.waitingReads) fuse_reply_err(waiting, EBADF);
        if (file->second.poll != nullptr) fuse_pollhandle_destroy(file->second.poll);
        if (file->second.reader != 0) file->second.node->device->closeReader(file->second.reader);
        openFiles.erase(file);
    }
    fuse_reply_err(request, 0);
}

void onInterruptedRead(fuse_req_t request, void* data) {
    OpenFile* file = static_cast<OpenFile*>(data);
    for (std::size_t i = 0; i < file->waitingReads.size(); ++i)
        if (file->waitingReads[i] == request) {
            file->waitingReads.erase(file->waitingReads.begin() + static_cast<long>(i));
            file->waitingSizes.erase(file->waitingSizes.begin() + static_cast<long>(i));
            fuse_reply_err(request, EINTR);
            return;
        }
}

void onRead(fuse_req_t request, fuse_ino_t, size_t size, off_t, fuse_file_info* info) {
    const auto found = openFiles.find(info->fh);
    if (found == openFiles.end() || found->second.reader == 0) {
        fuse_reply_err(request, EBADF);
        return;
    }
    OpenFile& file = found->second;
    if (size < sizeof(input_event)) {
        fuse_reply_err(request, EINVAL);
        return;
    }
    if (file.node->device->hasEvents(file.reader)) {
        replyEvents(request, file, size);
        return;
    }
    // The flags of each read are the file's flags now (an fcntl since the open counts).
    if (info->flags & O_NONBLOCK) {
        fuse_reply_err(request, EAGAIN);
        return;
    }
    file.waitingReads.push_back(request);
    file.waitingSizes.push_back(size);
    fuse_req_interrupt_func(request, onInterruptedRead, &file);
}

void onWrite(fuse_req_t request, fuse_ino_t inode, const char* data, size_t size, off_t, fuse_file_info*) {
    Node* node = nodeOf(inode);
    if (node == nullptr || size < sizeof(input_event)) {
        fuse_reply_err(request, EINVAL);
        return;
    }
    const std::size_t count = size / sizeof(input_event);
    std::vector<int> woken;
    for (std::size_t i = 0; i < count; ++i) {
        input_event event{};
        std::memcpy(&event, data + i * sizeof event, sizeof event);
        for (int reader : node->device->inject(event)) woken.push_back(reader);
    }
    fuse_reply_write(request, count * sizeof(input_event));
    for (int reader : woken) wake(*node, reader);
}

void onPoll(fuse_req_t request, fuse_ino_t, fuse_file_info* info, fuse_pollhandle* handle) {
    const auto found = openFiles.find(info->fh);
    if (found == openFiles.end()) {
        if (handle != nullptr) fuse_pollhandle_destroy(handle);
        fuse_reply_err(request, EBADF);
        return;
    }
    OpenFile& file = found->second;
    if (handle != nullptr) {
        if (file.poll != nullptr) fuse_pollhandle_destroy(file.poll);
        file.poll = handle;
    }
    unsigned events = POLLOUT | POLLWRNORM;
    if (file.reader != 0 && file.node->device->hasEvents(file.reader)) events |= POLLIN | POLLRDNORM;
    fuse_reply_poll(request, events);
}

void onIoctl(fuse_req_t request, fuse_ino_t, unsigned int command, void*, fuse_file_info* info, unsigned flags,
             const void* input, size_t inputSize, size_t outputSize) {
    const auto found = openFiles.find(info->fh);
    if (found == openFiles.end() || (flags & FUSE_IOCTL_COMPAT)) {
        fuse_reply_err(request, found == openFiles.end() ? EBADF : ENOSYS);
        return;
    }
    const EvdevNode::Answer answer =
        found->second.node->device->query(found->second.reader, command, input, inputSize, outputSize);
    if (answer.result < 0)
        fuse_reply_err(request, -answer.result);
    else
        fuse_reply_ioctl(request, answer.result, answer.bytes.data(), answer.bytes.size());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: touch_devices MOUNTPOINT\n");
        return 2;
    }
    // Unmounted, not left behind, when the test that started it dies.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    nodes.push_back({"touchscreen", 2, std::make_unique<EvdevNode>(mojitan::touch_rig::touchscreenDescription())});
    nodes.push_back({"pen", 3, std::make_unique<EvdevNode>(mojitan::touch_rig::penDescription())});

    fuse_lowlevel_ops operations{};
    operations.lookup = onLookup;
    operations.getattr = onGetattr;
    operations.readdir = onReaddir;
    operations.open = onOpen;
    operations.release = onRelease;
    operations.read = onRead;
    operations.write = onWrite;
    operations.poll = onPoll;
    operations.ioctl = onIoctl;

    char program[] = "touch_devices";
    char option[] = "-o";
    char name[] = "fsname=touch-rig,subtype=touch-rig";
    char* arguments[] = {program, option, name, nullptr};
    fuse_args args = FUSE_ARGS_INIT(3, arguments);
    fuse_session* session = fuse_session_new(&args, &operations, sizeof operations, nullptr);
    if (session == nullptr) return 1;
    if (fuse_set_signal_handlers(session) != 0) return 1;
    if (fuse_session_mount(session, argv[1]) != 0) {
        std::fprintf(stderr, "touch_devices: cannot mount on %s\n", argv[1]);
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    const int status = fuse_session_loop(session);
    // Readers still waiting hear that the device is gone.
    for (auto& [handle, file] : openFiles) {
        for (fuse_req_t waiting : file.waitingReads) fuse_reply_err(waiting, ENODEV);
        file.waitingReads.clear();
        if (file.poll != nullptr) fuse_pollhandle_destroy(file.poll);
        file.poll = nullptr;
    }
    fuse_session_unmount(session);
    fuse_remove_signal_handlers(session);
    fuse_session_destroy(session);
    fuse_opt_free_args(&args);
    return status == 0 ? 0 : 1;
}
