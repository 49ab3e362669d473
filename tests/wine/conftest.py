import pytest

from harness import WineSession


@pytest.fixture(scope="module")
def wine():
    session = WineSession()
    yield session
    session.close()


@pytest.fixture(autouse=True)
def end_programs_of_each_test(wine):
    """A test that fails half-way leaves its program running; the next test must not find it."""
    started = len(wine.processes)
    yield
    for process in wine.processes[started:]:
        process.kill()
