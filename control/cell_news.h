#pragma once

// What the cell under the keyboard cursor tells of its own accord as the generations change it,
// paced as speech is. A screen reader says every change it hears of and queues what it cannot
// say yet (Orca 43 over speech-dispatcher never cuts an utterance short, and drops nothing until a
// key is pressed), and a voice at its default rate needs about a second for "not checked" and the
// pause after it, while a generation comes every half second: told of every change, the voice
// fell a minute behind in two minutes. So a change is told at once only where the voice has had
// time to say what it was told before; changes that come faster are merged into one word, that
// the cell is changing, said once; and when it stops, that it settled and how. What is said is
// true when it is said: a cell that keeps changing never sounds still, nor a still one changing.
class CellNewsPace {
public:
    enum class News {
        None,      // nothing to tell
        NewState,  // the cell's new state (a screen reader says it as it says Space's toggle)
        Changing,  // the cell is changing faster than it can be told
        Settled,   // the cell that was changing has stopped; its state with it
    };

    // Generations the voice is given for what it was told before the cell tells more: after the
    // listener's own key or command, after a new state ("not checked", 0.7 s in espeak-ng at its
    // default rate, and 0.35 s before the next), and after the longer news ("notification
    // Changing.", 1.4 s; "notification Settled: alive.", 1.9 s), at 500 ms a generation.
    static constexpr int kAfterKey = 3;
    static constexpr int kAfterNewState = 3;
    static constexpr int kAfterNews = 5;

    // The listener was just told of the cell as it is: the cursor came to it, or a key or a
    // command was answered (the voice says that answer first).
    void Heard(bool alive);
    // One generation: whether the cell changed, and whether it lives now. What to tell of it now.
    News Generation(bool changed, bool alive);

private:
    News Tell(News news, bool alive, int quiet);

    bool heard_alive_ = false;   // the state the listener last heard of
    int quiet_ = kAfterKey;      // generations to give the voice after the last telling
    int since_told_ = 0;         // generations since then
    int changes_ = 0;            // changes of the cell since then
    int since_change_ = 0;       // generations since the cell last changed
    bool changing_ = false;      // "changing" was told, and the cell has not settled since
};
