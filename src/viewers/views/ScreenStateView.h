#pragma once
// A viewer that keeps its screen state (its lists' column layouts) in its viewer
// document: before the project is saved it is asked to put that state there, so
// that what is on screen is what the file holds, whether or not the viewer closes.

struct IScreenStateView {
    virtual void StoreScreenState() = 0;

protected:
    ~IScreenStateView() = default;
};
