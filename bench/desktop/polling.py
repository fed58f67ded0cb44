"""What the latency scripts share: polling for something to happen."""
import time


def wait(what, name, limit=60, awaited="it"):
    """Calls `what` every 5 ms until it gives something, and returns that;
    ends the script (naming `name`, and what was `awaited`) after `limit`
    seconds."""
    end = time.perf_counter() + limit
    while time.perf_counter() < end:
        found = what()
        if found:
            return found
        time.sleep(0.005)
    raise SystemExit(f"{name}: timed out waiting for {awaited}")
