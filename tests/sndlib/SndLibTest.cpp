// The sound library's exported services: aligned blocks and their header, copy,
// move and fill, the error display policy, assertion reports, and the exported names.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "sndlib/SndLib.h"

namespace {

// Stands in for the library's prompt. It records each message in shown and each question in
// questions, and answers questions from answerYes and retryCancel, so a test can check captions
// and texts after a call.
class RecordingPrompt : public ISndPrompt {
public:
    // One caption and text pair, copied into strings so the checks do not depend on the buffers
    // the library passed.
    struct Shown {
        std::string caption, text;
    };
    void Message(const char* caption, const char* text) override { shown.push_back({caption, text}); }
    // Questions are recorded apart from messages, so a test can count plain messages without
    // counting the question that came before them.
    bool AskYesNo(const char* caption, const char* text) override {
        questions.push_back({caption, text});
        return answerYes;
    }
    // The answer comes back unchanged; the busy-driver test sets 2 and then 3 and expects those
    // same numbers from SND_fn_iSoundDriverBusy.
    int AskRetryCancel(const char* caption, const char* text) override {
        questions.push_back({caption, text});
        return retryCancel;
    }
    std::vector<Shown> shown, questions;
    // With the default yes, no error number gets silenced unless a test asks for it.
    bool answerYes = true;
    int retryCancel = 3;
};

// Before each test the recording prompt is installed and the error flags are reset. A number
// silenced by a no in one test therefore does not stay silent in the next.
struct SndLib : ::testing::Test {
    void SetUp() override {
        SND_SetPrompt(&prompt);
        SND_fn_vInitErrorSnd();
    }
    // Clears the prompt so the library keeps no pointer to the fixture's prompt once the fixture
    // is gone.
    void TearDown() override { SND_SetPrompt(nullptr); }
    RecordingPrompt prompt;
};

// The returned address must be a multiple of the alignment. The requested size lies two pointer
// widths before it and the underlying block's address one pointer width before it. This holds for
// every alignment from 4 up to 4096.
TEST_F(SndLib, AlignedBlocksCarryTheirSizeAndUnderlyingBlockInFront) {
    for (std::size_t alignment : {4u, 8u, 16u, 32u, 64u, 4096u}) {
        void* block = SND_fn_pvMallocSndAligned(10, alignment);
        ASSERT_NE(block, nullptr);
        const auto address = reinterpret_cast<std::uintptr_t>(block);
        EXPECT_EQ(address % alignment, 0u) << alignment;
        const std::size_t size = *reinterpret_cast<std::size_t*>(address - 2 * sizeof(void*));
        void* raw = *reinterpret_cast<void**>(address - sizeof(void*));
        EXPECT_EQ(size, 10u);
        // The two header fields take the 8 bytes before the returned address, so even with
        // alignment 4 the padding must leave at least that much.
        EXPECT_GE(address, reinterpret_cast<std::uintptr_t>(raw) + 8) << "at least 8 bytes after the underlying block";
        std::memset(block, 0xAB, 10);  // the sanitizer checks that the 10 bytes are ours
        SND_fn_vFreeSndAligned(block);
    }
    // Valid allocations and frees produce no message.
    EXPECT_TRUE(prompt.shown.empty());
}

// Grows from 40 to 1000 bytes while changing the alignment from 16 to 64, then shrinks to 7. The
// first 40 bytes, and then the first 7, must come through each move.
TEST_F(SndLib, AlignedReallocationKeepsTheBytesWhenGrowingAndShrinking) {
    auto* block = static_cast<unsigned char*>(SND_fn_pvMallocSndAligned(40, 16));
    for (int i = 0; i < 40; ++i) block[i] = static_cast<unsigned char>(i);
    block = static_cast<unsigned char*>(SND_fn_pvReAllocSndAligned(block, 1000, 64));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 64, 0u);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(block[i], i);
    block = static_cast<unsigned char*>(SND_fn_pvReAllocSndAligned(block, 7, 16));
    for (int i = 0; i < 7; ++i) EXPECT_EQ(block[i], i);
    // A size of 0 frees the block and returns null, so the block must not be freed again after
    // this call.
    EXPECT_EQ(SND_fn_pvReAllocSndAligned(block, 0, 16), nullptr) << "size 0 frees and reports";
    // Exactly one message: growing and shrinking report nothing, only the zero-size call does.
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text, "nb_bytes\nReAlloc cannot be called to allocate 0 bytes");
    // A null old pointer makes the reallocation act as a fresh aligned allocation.
    void* fresh = SND_fn_pvReAllocSndAligned(nullptr, 8, 8);  // from nothing
    ASSERT_NE(fresh, nullptr);
    SND_fn_vFreeSndAligned(fresh);
}

TEST_F(SndLib, AFailedAlignedReallocationKeepsTheOldBlockAndItsBytes) {
    auto* block = static_cast<unsigned char*>(SND_fn_pvMallocSndAligned(32, 16));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 32; ++i) block[i] = static_cast<unsigned char>(100 + i);
    // No allocation can give this many bytes: the reallocation fails.
    EXPECT_EQ(SND_fn_pvReAllocSndAligned(block, SIZE_MAX - 8, 16), nullptr);
    // A failed reallocation returns null but neither frees nor changes the old block.
    for (int i = 0; i < 32; ++i) EXPECT_EQ(block[i], 100 + i) << "the caller's data is still there";
    SND_fn_vFreeSndAligned(block);  // and the block is still the caller's to free
}

// Each bad call reports through the prompt and returns, in call order: the zero-size aligned
// allocation, the two null frees, then the zero-size plain allocation. That makes four messages.
TEST_F(SndLib, BadCallsAreReportedAndTheProgramGoesOn) {
    EXPECT_EQ(SND_fn_pvMallocSndAligned(0, 16), nullptr);
    SND_fn_vFreeSndAligned(nullptr);
    SND_fn_vFreeSnd(nullptr);
    void* zero = SND_fn_pvMallocSnd(0);
    EXPECT_NE(zero, nullptr) << "a zero-size plain allocation is still made";
    SND_fn_vFreeSnd(zero);
    ASSERT_EQ(prompt.shown.size(), 4u);
    // The caption names the module and line of the failed check. The text is the checked
    // expression, a newline, then the cause.
    EXPECT_EQ(prompt.shown[0].caption, "Sound-Assertion failed in sndmemaligned (Line n\xC2\xB0 20)\n");
    EXPECT_EQ(prompt.shown[0].text, "nb_bytes\nMalloc cannot be called to allocate 0 bytes");
    EXPECT_EQ(prompt.shown[1].text, "pvPtr!=NULL\nFreeSnd called for NULL pointer");
    EXPECT_EQ(prompt.shown[2].caption, "Sound-Assertion failed in SndMem (Line n\xC2\xB0 337)\n");
    EXPECT_EQ(prompt.shown[3].text, "ulNbBytes\nMallocSnd called for 0 bytes.");
    // A direct assertion without its own message gets a fixed fallback cause after the expression.
    _snd_assert("x > 0", "here.c", 7);
    EXPECT_EQ(prompt.shown.back().text, "x > 0\nunknown cause; contact Sonderhall; thank you for your cooperation.");
}

// Lengths 0 to 40 at target offsets 0 to 3 cover every start alignment and tail length. Length 0
// must leave every byte untouched.
TEST_F(SndLib, CopyMoveAndFillEveryLengthAndOffset) {
    for (std::size_t length = 0; length <= 40; ++length) {
        for (std::size_t offset = 0; offset < 4; ++offset) {
            unsigned char source[64], target[64];
            for (int i = 0; i < 64; ++i) source[i] = static_cast<unsigned char>(i * 7 + 1), target[i] = 0xEE;
            // The source always starts at offset 3, so source and target are misaligned
            // differently for most offsets.
            SND_fn_vMemCopySnd(target + offset, source + 3, length);
            for (std::size_t i = 0; i < 64; ++i) {
                const bool inside = i >= offset && i < offset + length;
                // Bytes outside the copied range must keep 0xEE, so writing even one byte too many
                // fails here.
                ASSERT_EQ(target[i], inside ? source[3 + i - offset] : 0xEE) << length << "/" << offset << " at " << i;
            }
            // Overlapping moves in both directions, checked against a plain copy made first.
            for (int direction : {-1, 1}) {
                unsigned char buffer[96], expected[96];
                for (int i = 0; i < 96; ++i) buffer[i] = static_cast<unsigned char>(i);
                std::memcpy(expected, buffer, 96);
                // For offset 2, from is 22. Direction -1 moves to 19, which overlaps for lengths
                // above 3. Direction +1 moves to 27, which overlaps for lengths above 5.
                const std::size_t from = 20 + offset, to = direction < 0 ? from - 3 : from + 5;
                std::memmove(expected + to, expected + from, length);
                SND_fn_vMemMoveSnd(buffer + to, buffer + from, length);
                ASSERT_EQ(std::memcmp(buffer, expected, 96), 0) << length << "/" << offset << " dir " << direction;
            }
            unsigned char filled[64];
            std::memset(filled, 0x11, 64);
            // The fill checks the same ranges: 0x5A inside, 0x11 left on both sides.
            SND_fn_vMemsetSnd(filled + offset, 0x5A, length);
            for (std::size_t i = 0; i < 64; ++i)
                ASSERT_EQ(filled[i], i >= offset && i < offset + length ? 0x5A : 0x11);
        }
    }
}

// The error number picks a text from the library's table, which becomes the caption, and the
// passed text becomes the body. Kind 1 shows the message and returns 1.
TEST_F(SndLib, ErrorsShowTheirTableTextAsCaption) {
    EXPECT_EQ(SND_fn_vDisplayErrorEx(12, "level.snd", 1), 1);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].caption, "Cannot open file");
    EXPECT_EQ(prompt.shown[0].text, "level.snd");
    // Number 18's table text is "Unknown error".
    SND_fn_vDisplayError(18, "what?");
    EXPECT_EQ(prompt.shown.back().caption, "Unknown error");
    // Kind 9 shows no message and returns 6.
    EXPECT_EQ(SND_fn_vDisplayErrorEx(7, "x", 9), 6) << "other kinds show nothing and answer kind - 3";
    // A number outside 0..43: the assertion, then kind 1 still shows, others do not.
    prompt.shown.clear();
    // Number 44 lies just past the table. The range assertion is reported first, then kind 1 still
    // shows its message with the "Unknown error" caption.
    EXPECT_EQ(SND_fn_vDisplayErrorEx(44, "x", 1), 1);
    ASSERT_EQ(prompt.shown.size(), 2u);
    EXPECT_EQ(prompt.shown[0].text, "(eErrNum>=0) && (eErrNum<E_uwSndErrNumber)\nInvalid Error id");
    EXPECT_EQ(prompt.shown[1].caption, "Unknown error");
    // A negative number with kind 3 returns 0.
    EXPECT_EQ(SND_fn_vDisplayErrorEx(-1, "x", 3), 0);
}

TEST_F(SndLib, AnsweringNoSilencesTheNumberUntilTheFlagsAreReset) {
    prompt.answerYes = false;
    // With kind 3, number 32 asks the repeat question; the answer no makes the call return 0.
    EXPECT_EQ(SND_fn_vDisplayErrorEx(32, "card", 3), 0);
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(prompt.questions[0].caption, "This error may occur many time from now !");
    const std::size_t shown = prompt.shown.size();
    // Once silenced, number 32 returns 0 and shows nothing for kind 2 as well as kind 3.
    EXPECT_EQ(SND_fn_vDisplayErrorEx(32, "card", 2), 0);
    EXPECT_EQ(SND_fn_vDisplayErrorEx(32, "card", 3), 0);
    EXPECT_EQ(prompt.shown.size(), shown);
    // Silencing is kept per number: number 33 with kind 2 still returns 1.
    EXPECT_EQ(SND_fn_vDisplayErrorEx(33, "thread", 2), 1) << "other numbers are not affected";
    // Resetting the flags returns 1 and lifts the silence, so number 32 with kind 3 returns 1
    // again after a yes.
    EXPECT_EQ(SND_fn_vInitErrorSnd(), 1);
    prompt.answerYes = true;
    EXPECT_EQ(SND_fn_vDisplayErrorEx(32, "card", 3), 1);
}

// Each SND_DisableDisplayError object disables displays for its lifetime. When the inner one ends,
// displays stay disabled while the outer one lives, and they come back only after both are gone.
TEST_F(SndLib, DisablingDisplaysNestsAndRestoresInReverseOrder) {
    EXPECT_FALSE(SND_DisableDisplayError::IsDisplayErrorDisabled());
    {
        SND_DisableDisplayError outer;
        EXPECT_TRUE(SND_DisableDisplayError::IsDisplayErrorDisabled());
        {
            SND_DisableDisplayError inner;
            // While disabled, kinds 1 and 2 still return 1 and kind 3 returns 0, but no message
            // reaches the prompt.
            EXPECT_EQ(SND_fn_vDisplayErrorEx(1, "x", 1), 1);
            EXPECT_EQ(SND_fn_vDisplayErrorEx(1, "x", 2), 1);
            EXPECT_EQ(SND_fn_vDisplayErrorEx(2, "x", 3), 0);
        }
        EXPECT_TRUE(SND_DisableDisplayError::IsDisplayErrorDisabled());
    }
    EXPECT_FALSE(SND_DisableDisplayError::IsDisplayErrorDisabled());
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_EQ(SND_fn_vDisplayErrorEx(2, "x", 2), 0) << "kind 3 while disabled cleared the flag";
}

// The busy-driver question goes to AskRetryCancel, and its answer is returned as is.
TEST_F(SndLib, TheBusyDriverQuestionAnswersRetryOrCancel) {
    prompt.retryCancel = 2;
    EXPECT_EQ(SND_fn_iSoundDriverBusy(), 2);
    EXPECT_EQ(prompt.questions.back().caption, "Cannot initialize Sound Driver");
    prompt.retryCancel = 3;
    EXPECT_EQ(SND_fn_iSoundDriverBusy(), 3);
    EXPECT_EQ(SND_fn_bInitMallocSnd(), 1) << "every x86-64 processor has MMX";
}

// Deriving from CNorvAllocator routes the object's new and delete through the allocator's
// operators.
struct Allocated : NORV_NAMESPACE::CNorvAllocator {
    int value[8];
};

TEST_F(SndLib, ExportedClassesBehave) {
    auto* object = new Allocated();  // through the sound library's allocation
    object->value[7] = 3;
    delete object;
    // Array new and delete[] must pair, and they must run without any report.
    auto* array = new Allocated[3];
    delete[] array;
    // A fresh factory reports 1 for Registered(0) and 0 for Registered(1); assignment carries that
    // over to b.
    NorvObjectFactory a, b;
    EXPECT_EQ(a.Registered(0), 1);
    EXPECT_EQ(a.Registered(1), 0);
    b = a;
    EXPECT_EQ(b.Registered(0), 1);
    EXPECT_TRUE(prompt.shown.empty());
}

// Lists the library's defined dynamic symbols with nm, demangles them with c++filt, and looks up
// each expected name. The single quotes keep a library path with spaces as one argument.
TEST(SndLibExports, EveryNameOfTheLibraryIsInItsDynamicSymbolTable) {
    const std::string command = "nm -D --defined-only '" QUORVEL_SND_LIBRARY "' | c++filt";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string symbols;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) symbols += line;
    ::pclose(pipe);
    // The C++ entries stop at the opening parenthesis, so they match whatever parameter list
    // follows.
    const char* names[] = {
        "SND_fn_pvMallocSnd", "SND_fn_pvReAllocSnd", "SND_fn_vFreeSnd", "SND_fn_pvMallocSndAligned",
        "SND_fn_vFreeSndAligned", "SND_fn_pvReAllocSndAligned", "SND_fn_bInitMallocSnd", "SND_fn_vDesInitMallocSnd",
        "SND_fn_vDesInitErrorSnd", "SND_fn_vMemCopySnd", "SND_fn_vMemMoveSnd", "SND_fn_vMemsetSnd",
        "SND_fn_vInitErrorSnd", "SND_fn_vDisplayError", "SND_fn_vDisplayErrorEx", "SND_fn_iSoundDriverBusy",
        "_snd_assert_message", "_snd_assert", "_snd_debugger_output",
        "NORV_NAMESPACE::CNorvAllocator::CNorvAllocator()", "NORV_NAMESPACE::CNorvAllocator::operator new(",
        "NORV_NAMESPACE::CNorvAllocator::operator delete(", "NorvObjectFactory::NorvObjectFactory()",
        "NorvObjectFactory::operator=(", "SwitchOnAtomicLoadingPolicyPredicate::operator=(",
        "SND_DisableDisplayError::SND_DisableDisplayError()", "SND_DisableDisplayError::~SND_DisableDisplayError()",
        "SND_DisableDisplayError::IsDisplayErrorDisabled()", "SND_DisableDisplayError::ms_disabledDisplayError",
    };
    // Each name is found by substring search in the whole demangled listing.
    for (const char* name : names) EXPECT_NE(symbols.find(name), std::string::npos) << name;
    // The C functions keep their plain names.
    EXPECT_NE(symbols.find(" T SND_fn_pvMallocSnd\n"), std::string::npos);
}

}  // namespace
