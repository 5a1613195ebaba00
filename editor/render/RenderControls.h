// What a render switches on the main window while it runs.
#pragma once

class RenderControls {
public:
    virtual ~RenderControls() = default;

    // The generate command, the play button and the play-selection command together.
    virtual void SetRenderCommandsEnabled(bool enabled) = 0;
    // The main window itself; enabling it also gives it the focus.
    virtual void SetWindowEnabled(bool enabled) = 0;
};
