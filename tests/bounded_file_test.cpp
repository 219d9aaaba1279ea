// Files from outside read within a limit: regular files by their size, pipes, FIFOs and devices
// by what they give, none of them for long.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/bounded_file.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr std::size_t kLimit = 4096;
// The FIFO test's expected message spells this out as "100 ms", so the two must change together.
constexpr milliseconds kPatience{100};

// A scratch directory that lives as long as the object. Its name varies only with the process id,
// so a second Folder alive in the same process would wipe the first one's files.
class Folder {
public:
    Folder() : path_(fs::temp_directory_path() / ("bounded_file_test_" + std::to_string(getpid()))) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~Folder() {
        // Taking an error code keeps a failed removal from throwing out of the destructor, which
        // would end the whole run.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    std::string File(const std::string& name, const std::string& content) const {
        const fs::path file = path_ / name;
        // The temporary stream closes at the end of this statement, so the content is written out
        // before the path is handed back.
        std::ofstream(file, std::ios::binary) << content;
        return file.string();
    }
    std::string Path(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

TEST(BoundedFile, RegularFilesUpToTheLimit) {
    const Folder folder;
    struct Case {
        const char* name;
        std::size_t size;
        bool read;
    };
    const Case cases[] = {{"empty", 0, true}, {"small", 10, true}, {"at the limit", kLimit, true}, {"a byte over", kLimit + 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string content(c.size, 'o');
        const BoundedRead read = ReadBoundedFile(folder.File("file", content), kLimit, kPatience);
        EXPECT_EQ(read.Bytes.has_value(), c.read);
        EXPECT_EQ(read.TooLarge, !c.read);
        // The expectations above do not stop the test, so a missing value must be kept from the
        // dereference.
        if (read.Bytes) {
            EXPECT_EQ(*read.Bytes, content);
        }
    }
}

TEST(BoundedFile, RefusesWhatIsNoFile) {
    const Folder folder;
    const BoundedRead missing = ReadBoundedFile(folder.Path("missing"), kLimit, kPatience);
    EXPECT_FALSE(missing.Bytes);
    EXPECT_FALSE(missing.TooLarge);
    EXPECT_EQ(missing.Fault, "No such file or directory");
    const BoundedRead a_folder = ReadBoundedFile(folder.Path(""), kLimit, kPatience);
    EXPECT_FALSE(a_folder.Bytes);
    EXPECT_EQ(a_folder.Fault, "a folder, not a file");
}

TEST(BoundedFile, LargeSparseFileRefusedBySize) {
    const Folder folder;
    const std::string path = folder.Path("sparse");
    {
        std::ofstream(path, std::ios::binary).put('x');
    }
    // Grows the single byte to 64 MiB, 16384 times the limit, without writing the data.
    fs::resize_file(path, 64ull * 1024 * 1024);
    const BoundedRead read = ReadBoundedFile(path, kLimit, kPatience);
    EXPECT_TRUE(read.TooLarge);
    EXPECT_FALSE(read.Bytes);
}

TEST(BoundedFile, DevicesAndPipes) {
    // Data that ends at once is still a successful read: Bytes holds an empty string, not no
    // value.
    const BoundedRead null = ReadBoundedFile("/dev/null", kLimit, kPatience);
    ASSERT_TRUE(null.Bytes);
    EXPECT_EQ(*null.Bytes, "");
    // Its zeros never end, so the limit has to stop this read.
    EXPECT_TRUE(ReadBoundedFile("/dev/zero", kLimit, kPatience).TooLarge);

    // A pipe whose writer writes a little and ends, slowly.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::thread writer([&ends] {
        std::this_thread::sleep_for(milliseconds(20));
        for (const char* part : {"x = 1, ", "y = 1\no!\n"}) {
            EXPECT_GT(write(ends[1], part, std::char_traits<char>::length(part)), 0);
            std::this_thread::sleep_for(milliseconds(10));
        }
        // The reader meets the end of the data only once this end closes, at the earliest 20 + 10
        // + 10 = 40 ms after the thread starts.
        close(ends[1]);
    });
    const BoundedRead piped = ReadBoundedFile("/dev/fd/" + std::to_string(ends[0]), kLimit, milliseconds(2000));
    // Joined before the assertion below, which returns on failure: destroying a joinable thread
    // terminates the process.
    writer.join();
    close(ends[0]);
    ASSERT_TRUE(piped.Bytes) << piped.Fault;
    EXPECT_EQ(*piped.Bytes, "x = 1, y = 1\no!\n");
}

TEST(BoundedFile, FifoWithoutWriterGivesUp) {
    const Folder folder;
    const std::string fifo = folder.Path("fifo");
    // Nobody opens the FIFO for writing, so a plain blocking open for reading would wait forever.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto started = std::chrono::steady_clock::now();
    const BoundedRead read = ReadBoundedFile(fifo, kLimit, kPatience);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_FALSE(read.Bytes);
    EXPECT_EQ(read.Fault, "not a regular file, and its data did not end within 100 ms");
    EXPECT_GE(took, kPatience);
}

}  // namespace
