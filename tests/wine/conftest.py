import pytest

from harness import WineSession


@pytest.fixture(scope="module")
def wine():
    session = WineSession()
    yield session
    session.close()
