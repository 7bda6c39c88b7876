// The FUSE server of a case-insensitive passthrough folder, on the kernel's own protocol.
#include "tests/case_folding_fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fuse.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Compares byte by byte and folds only A to Z, so "CH1.CSV" equals "ch1.csv", while the bytes of a
// letter outside ASCII must match exactly. Folding keeps the length, so names of different lengths
// can be refused at once.
bool sameFoldingCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The entry of folder whose name equals name with letters folded, the exact one first;
// empty when there is none.
std::string findEntry(const std::string& folder, std::string_view name) {
    struct stat status;
    // With both "a.csv" and "A.csv" in the folder, each is reached by its own spelling. lstat
    // rather than stat, so that a symbolic link with a missing target still counts as an entry.
    if (::lstat((folder + "/" + std::string(name)).c_str(), &status) == 0) return std::string(name);
    std::string found;
    if (DIR* dir = ::opendir(folder.c_str())) {
        // Among several entries that differ only in case, the first that readdir delivers wins. A
        // folder that cannot be opened gives the same empty result as one without a match.
        while (dirent* entry = ::readdir(dir)) {
            if (sameFoldingCase(entry->d_name, name)) {
                // Copied before closedir, because the entry's memory belongs to the directory
                // stream.
                found = entry->d_name;
                break;
            }
        }
        ::closedir(dir);
    }
    return found;
}

// Both pointers lead into the buffer of serve(), which the next read overwrites, so a request must
// be finished before handle() returns.
struct Request {
    const fuse_in_header* header;
    const char* body;  // the arguments after the header
};

// Answers the kernel's requests one after another on a single thread: serve() reads a request,
// handle() turns its node into a path below the backing folder, does the file call there and sends
// the result through reply(). Nodes, paths and the descriptor live in the mount object, which must
// therefore outlive the server.
class Server {
public:
    explicit Server(CaseFoldingMount& mount) : m_(mount) {}

    void serve() {
        // The 1 MiB matches max_write in the FUSE_INIT answer, and the minimum buffer leaves room
        // for the headers before the data. The two sizes must change together: the kernel refuses
        // a read into a buffer too small for its largest write.
        std::vector<char> buffer(FUSE_MIN_READ_BUFFER + (1 << 20));
        while (!m_.stopping) {
            pollfd ready = {m_.fuseFd, POLLIN, 0};
            // The timeout of 100 ms bounds how long a set stopping flag goes unseen; a plain
            // blocking read would wait for the next request.
            if (::poll(&ready, 1, 100) <= 0) continue;
            const ssize_t n = ::read(m_.fuseFd, buffer.data(), buffer.size());
            // ENOENT means that the request was withdrawn before it could be read, so the loop
            // goes on to the next one.
            if (n < 0 && (errno == EINTR || errno == ENOENT || errno == EAGAIN)) continue;
            // The cast keeps the comparison signed: as an unsigned number, the -1 of a failed read
            // would be larger than the header and pass as a request.
            if (n < static_cast<ssize_t>(sizeof(fuse_in_header))) return;  // unmounted
            Request request{reinterpret_cast<const fuse_in_header*>(buffer.data()),
                            buffer.data() + sizeof(fuse_in_header)};
            handle(request);
        }
    }

private:
    CaseFoldingMount& m_;

    // A node's path is empty for the root and starts with "/" below it, so this gives the backing
    // folder itself or an entry in it without a doubled slash.
    std::string real(const std::string& path) const { return m_.backing + path; }

    // Returns a copy, so that the lock is not held during file calls and a later rename cannot
    // change the string in use.
    std::string pathOf(uint64_t node) {
        std::lock_guard<std::mutex> hold(m_.nodesLock);
        auto it = m_.nodes.find(node);
        return it == m_.nodes.end() ? std::string() : it->second;
    }

    // The node of a name as asked in a folder: one per spelling, at its real path.
    uint64_t nodeFor(uint64_t parent, std::string_view asked, const std::string& path) {
        std::lock_guard<std::mutex> hold(m_.nodesLock);
        // "A.csv" and "a.csv" asked in node 1 give the keys "1/A.csv" and "1/a.csv", thus two
        // nodes that may share one path. A name holds no slash, so two keys cannot be confused.
        const std::string key = std::to_string(parent) + "/" + std::string(asked);
        auto it = m_.ids.find(key);
        const uint64_t id = it == m_.ids.end() ? m_.nextId++ : it->second;
        m_.ids[key] = id;
        // Written for a known key too: the id stays, but the name may fold onto another entry than
        // at the last lookup.
        m_.nodes[id] = path;
        return id;
    }

    void renamed(const std::string& from, const std::string& to) {
        std::lock_guard<std::mutex> hold(m_.nodesLock);
        // The whole table is walked because several nodes, one per spelling, can hold the same
        // path.
        for (auto& [id, path] : m_.nodes) {
            if (path == from) path = to;
        }
    }

    void reply(const Request& request, int error, const void* data = nullptr, size_t size = 0) {
        fuse_out_header out{};
        // The kernel accepts an answer only if this length equals the bytes written. An error is
        // the bare header of 16 bytes, even when data was passed.
        out.len = static_cast<uint32_t>(sizeof out + (error == 0 ? size : 0));
        // The protocol wants the negative errno: ENOENT, 2, goes out as -2.
        out.error = -error;
        out.unique = request.header->unique;
        iovec parts[2] = {{&out, sizeof out}, {const_cast<void*>(data), size}};
        (void)::writev(m_.fuseFd, parts, error == 0 && size > 0 ? 2 : 1);
    }

    static void fillAttr(fuse_attr& attr, const struct stat& status, uint64_t node) {
        attr = fuse_attr{};
        // The node id serves as inode number, so two spellings of one file show two different
        // numbers.
        attr.ino = node;
        attr.size = static_cast<uint64_t>(status.st_size);
        attr.blocks = static_cast<uint64_t>(status.st_blocks);
        attr.atime = static_cast<uint64_t>(status.st_atime);
        attr.mtime = static_cast<uint64_t>(status.st_mtime);
        attr.ctime = static_cast<uint64_t>(status.st_ctime);
        attr.mode = status.st_mode;
        attr.nlink = static_cast<uint32_t>(status.st_nlink);
        attr.uid = status.st_uid;
        attr.gid = status.st_gid;
        attr.blksize = 4096;
    }

    void replyEntry(const Request& request, uint64_t parent, std::string_view asked,
                    const std::string& path, const fuse_open_out* open = nullptr) {
        struct stat status;
        // Checked before nodeFor, so that an entry that has vanished leaves no node behind.
        if (::lstat(real(path).c_str(), &status) != 0) return reply(request, errno);
        // The answer to a create is the entry followed directly by the open result; other callers
        // send the first part only. The zeroed lifetimes in the entry make the kernel ask again at
        // each use.
        struct {
            fuse_entry_out entry;
            fuse_open_out open;
        } out{};
        out.entry.nodeid = nodeFor(parent, asked, path);
        fillAttr(out.entry.attr, status, out.entry.nodeid);
        // Nothing is cached: every path is looked up again, as the case rule wants.
        if (open != nullptr) out.open = *open;
        reply(request, 0, &out, open != nullptr ? sizeof out : sizeof out.entry);
    }

    void replyAttr(const Request& request, const std::string& path, uint64_t node) {
        struct stat status;
        if (::lstat(real(path).c_str(), &status) != 0) return reply(request, errno);
        fuse_attr_out out{};
        fillAttr(out.attr, status, node);
        reply(request, 0, &out, sizeof out);
    }

    // The real path of a name in a folder node: the entry it folds onto, or the name itself.
    std::string childPath(uint64_t parent, std::string_view name) {
        const std::string folder = pathOf(parent);
        const std::string entry = findEntry(real(folder), name);
        // The fallback to the asked name lets one function serve both new and existing entries:
        // mkdir of "DATA" beside "data" gets the path of "data" and fails with EEXIST, while
        // unlink of an unknown name fails with ENOENT.
        return folder + "/" + (entry.empty() ? std::string(name) : entry);
    }

    void handle(const Request& r) {
        const fuse_in_header& h = *r.header;
        const std::string path = pathOf(h.nodeid);
        switch (h.opcode) {
            case FUSE_INIT: {
                const auto& in = *reinterpret_cast<const fuse_init_in*>(r.body);
                fuse_init_out out{};
                out.major = FUSE_KERNEL_VERSION;
                // Both sides speak the lower of the two minor versions, so the kernel is not
                // promised more than it knows.
                out.minor = std::min<uint32_t>(in.minor, FUSE_KERNEL_MINOR_VERSION);
                out.max_readahead = in.max_readahead;
                out.flags = FUSE_BIG_WRITES;
                out.max_write = 1 << 20;
                out.max_pages = 256;
                out.time_gran = 1;
                return reply(r, 0, &out, sizeof out);
            }
            case FUSE_LOOKUP: {
                const char* name = r.body;
                const std::string folder = pathOf(h.nodeid);
                const std::string entry = findEntry(real(folder), name);
                if (entry.empty()) return reply(r, ENOENT);
                return replyEntry(r, h.nodeid, name, folder + "/" + entry);
            }
            case FUSE_FORGET:
            case FUSE_BATCH_FORGET:
            case FUSE_INTERRUPT:
                // The kernel waits for no reply to these. The tables keep a forgotten node, so its
                // id is not given to another name.
                return;  // no answer
            case FUSE_GETATTR:
                return replyAttr(r, path, h.nodeid);
            case FUSE_SETATTR: {
                const auto& in = *reinterpret_cast<const fuse_setattr_in*>(r.body);
                if ((in.valid & FATTR_SIZE) &&
                    ::truncate(real(path).c_str(), static_cast<off_t>(in.size)) != 0) {
                    return reply(r, errno);
                }
                if ((in.valid & FATTR_MODE) && ::chmod(real(path).c_str(), in.mode & 07777) != 0) {
                    return reply(r, errno);
                }
                return replyAttr(r, path, h.nodeid);
            }
            case FUSE_MKDIR: {
                const auto& in = *reinterpret_cast<const fuse_mkdir_in*>(r.body);
                // Names follow the fixed arguments directly and end with a zero byte.
                const char* name = r.body + sizeof in;
                const std::string child = childPath(h.nodeid, name);
                if (::mkdir(real(child).c_str(), in.mode & ~in.umask) != 0) return reply(r, errno);
                return replyEntry(r, h.nodeid, name, child);
            }
            case FUSE_UNLINK:
            case FUSE_RMDIR: {
                const std::string child = childPath(h.nodeid, r.body);
                const int done = h.opcode == FUSE_UNLINK ? ::unlink(real(child).c_str())
                                                         : ::rmdir(real(child).c_str());
                return reply(r, done == 0 ? 0 : errno);
            }
            case FUSE_RENAME:
            case FUSE_RENAME2: {
                const bool two = h.opcode == FUSE_RENAME2;
                const uint64_t newdir =
                    two ? reinterpret_cast<const fuse_rename2_in*>(r.body)->newdir
                        : reinterpret_cast<const fuse_rename_in*>(r.body)->newdir;
                // Flags such as RENAME_NOREPLACE change what a rename means, so they are refused
                // instead of being dropped silently.
                if (two && reinterpret_cast<const fuse_rename2_in*>(r.body)->flags != 0) {
                    return reply(r, EINVAL);
                }
                const char* oldName =
                    r.body + (two ? sizeof(fuse_rename2_in) : sizeof(fuse_rename_in));
                // The two names stand back to back: with "a.csv" as the old one, the new one
                // starts 5 + 1 = 6 bytes later.
                const char* newName = oldName + std::strlen(oldName) + 1;
                const std::string from = childPath(h.nodeid, oldName);
                // The target folds as well: renaming "x.tmp" to "OUT.CSV" beside "out.csv"
                // replaces that file, which keeps the spelling "out.csv".
                const std::string to = childPath(newdir, newName);
                if (::rename(real(from).c_str(), real(to).c_str()) != 0) return reply(r, errno);
                renamed(from, to);
                return reply(r, 0);
            }
            case FUSE_OPEN:
            case FUSE_OPENDIR: {
                const auto& in = *reinterpret_cast<const fuse_open_in*>(r.body);
                fuse_open_out out{};
                // A folder gets no descriptor, since readFolder opens it by path at each call;
                // hence FUSE_RELEASEDIR has nothing to close.
                if (h.opcode == FUSE_OPEN) {
                    const int fd =
                        ::open(real(path).c_str(), (in.flags & (O_ACCMODE | O_APPEND)) | O_CLOEXEC);
                    if (fd < 0) return reply(r, errno);
                    out.fh = static_cast<uint64_t>(fd);
                    // Reads and writes bypass the page cache. Otherwise two spellings of one file,
                    // being two nodes, would each have a cache of their own and could show
                    // different contents.
                    out.open_flags = FOPEN_DIRECT_IO;
                }
                return reply(r, 0, &out, sizeof out);
            }
            case FUSE_CREATE: {
                const auto& in = *reinterpret_cast<const fuse_create_in*>(r.body);
                const char* name = r.body + sizeof in;
                const std::string folder = pathOf(h.nodeid);
                const std::string entry = findEntry(real(folder), name);
                // O_EXCL is tested here against the folded name, because open() would see only an
                // exact match: an exclusive create of "A.CSV" must fail beside "a.csv".
                if (!entry.empty() && (in.flags & O_EXCL)) return reply(r, EEXIST);
                const std::string child = folder + "/" + (entry.empty() ? name : entry);
                const int fd =
                    ::open(real(child).c_str(),
                           (in.flags & (O_ACCMODE | O_APPEND | O_TRUNC)) | O_CREAT | O_CLOEXEC,
                           in.mode & ~in.umask);
                if (fd < 0) return reply(r, errno);
                fuse_open_out open{};
                open.fh = static_cast<uint64_t>(fd);
                open.open_flags = FOPEN_DIRECT_IO;
                return replyEntry(r, h.nodeid, name, child, &open);
            }
            case FUSE_READ: {
                const auto& in = *reinterpret_cast<const fuse_read_in*>(r.body);
                std::vector<char> data(in.size);
                const ssize_t n = ::pread(static_cast<int>(in.fh), data.data(), in.size,
                                          static_cast<off_t>(in.offset));
                if (n < 0) return reply(r, errno);
                // A short count passes on as it is, and zero at the end of the file sends the
                // header alone.
                return reply(r, 0, data.data(), static_cast<size_t>(n));
            }
            case FUSE_WRITE: {
                const auto& in = *reinterpret_cast<const fuse_write_in*>(r.body);
                const ssize_t n = ::pwrite(static_cast<int>(in.fh), r.body + sizeof in, in.size,
                                           static_cast<off_t>(in.offset));
                if (n < 0) return reply(r, errno);
                fuse_write_out out{};
                out.size = static_cast<uint32_t>(n);
                return reply(r, 0, &out, sizeof out);
            }
            case FUSE_RELEASE: {
                const auto& in = *reinterpret_cast<const fuse_release_in*>(r.body);
                ::close(static_cast<int>(in.fh));
                return reply(r, 0);
            }
            // A flush comes with each close of a descriptor, possibly several times per open, so
            // the file is closed only at FUSE_RELEASE.
            case FUSE_FLUSH:
            case FUSE_FSYNC:
            case FUSE_FSYNCDIR:
            case FUSE_RELEASEDIR:
                return reply(r, 0);
            case FUSE_READDIR:
                return readFolder(r, path);
            case FUSE_STATFS: {
                struct statvfs status;
                if (::statvfs(m_.backing.c_str(), &status) != 0) return reply(r, errno);
                fuse_statfs_out out{};
                out.st.blocks = status.f_blocks;
                out.st.bfree = status.f_bfree;
                out.st.bavail = status.f_bavail;
                out.st.files = status.f_files;
                out.st.ffree = status.f_ffree;
                out.st.bsize = static_cast<uint32_t>(status.f_bsize);
                out.st.namelen = 255;
                out.st.frsize = static_cast<uint32_t>(status.f_frsize);
                return reply(r, 0, &out, sizeof out);
            }
            default:
                return reply(r, ENOSYS);
        }
    }

    // The entries from the offset on, each with the offset of the next, as many as fit.
    void readFolder(const Request& r, const std::string& path) {
        const auto& in = *reinterpret_cast<const fuse_read_in*>(r.body);
        std::vector<char> out;
        DIR* dir = ::opendir(real(path).c_str());
        if (dir == nullptr) return reply(r, errno);
        uint64_t index = 0;
        while (dirent* entry = ::readdir(dir)) {
            // No position is kept between calls: each one reads the folder from its start and
            // skips what was delivered. With offset 3, entries 1 to 3 are passed over and entry 4
            // goes out with 4 as its next offset. This relies on readdir keeping its order between
            // calls.
            if (++index <= in.offset) continue;
            const size_t nameLength = std::strlen(entry->d_name);
            // Records are padded to 8 bytes: "a.csv" takes 24 + 5 = 29 bytes, rounded up to 32.
            const size_t size = FUSE_DIRENT_ALIGN(FUSE_NAME_OFFSET + nameLength);
            // The entry that does not fit is the first of the next call. An answer without entries
            // tells the kernel that the folder has ended.
            if (out.size() + size > in.size) break;
            const size_t at = out.size();
            out.resize(at + size, 0);
            fuse_dirent record{};
            record.ino = entry->d_ino;
            record.off = index;
            record.namelen = static_cast<uint32_t>(nameLength);
            record.type = entry->d_type;
            std::memcpy(out.data() + at, &record, FUSE_NAME_OFFSET);
            std::memcpy(out.data() + at + FUSE_NAME_OFFSET, entry->d_name, nameLength);
        }
        ::closedir(dir);
        reply(r, 0, out.data(), out.size());
    }
};

}  // namespace

// Returns an empty string on success, otherwise the reason as text, so that a caller can tell
// where FUSE is not available.
std::string mountCaseFolding(CaseFoldingMount& mount, const std::string& backing,
                             const std::string& mountPoint) {
    mount.backing = backing;
    mount.mountPoint = mountPoint;
    // The kernel uses the root's id without looking it up first, so it must be in the table before
    // the server runs.
    mount.nodes[FUSE_ROOT_ID] = "";
    mount.fuseFd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (mount.fuseFd < 0) return std::string("cannot open /dev/fuse: ") + std::strerror(errno);
    // rootmode is octal and says that the root is a directory. Without allow_other, the mount is
    // open only to the user named here.
    const std::string options = "fd=" + std::to_string(mount.fuseFd) +
                                ",rootmode=40000,user_id=" + std::to_string(::getuid()) +
                                ",group_id=" + std::to_string(::getgid());
    if (::mount("strataloom-test", mountPoint.c_str(), "fuse", MS_NOSUID | MS_NODEV,
                options.c_str()) != 0) {
        const std::string why = std::string("cannot mount: ") + std::strerror(errno);
        ::close(mount.fuseFd);
        // Keeps the destructor from unmounting or closing a second time.
        mount.fuseFd = -1;
        return why;
    }
    // Requests sent since the mount wait in the device until this thread reads them. The thread
    // holds a reference to the mount, which must stay in place until its destructor has joined it.
    mount.server = std::thread([&mount] { Server(mount).serve(); });
    return "";
}

CaseFoldingMount::~CaseFoldingMount() {
    if (fuseFd < 0) return;
    // Unmounted while the server still answers; a mount still busy is detached.
    if (::umount2(mountPoint.c_str(), 0) != 0) ::umount2(mountPoint.c_str(), MNT_DETACH);
    stopping = true;
    // Joined before the descriptor is closed, since the thread may still poll it and its number
    // could be given to another file.
    if (server.joinable()) server.join();
    ::close(fuseFd);
}
